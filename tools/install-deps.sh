#!/bin/sh
# Installs on Debian what building Jubilot, running its tests and building
# its Debian package need; run it as root. Only missing packages are asked
# for, so on a machine that has them all it changes nothing and needs no
# root. --all-builds adds the compilers and libraries of the sanitizer,
# clang, benchmark and fuzz builds.
set -eu

# The build: cmake, g++, make, pkg-config and libical for the iCalendar
# export. The tests: GoogleTest, Python, faketime for the fixed dates,
# strace for the crash cases of the delivery tests, groff-base and man-db
# for the manual pages, tzdata for the mails' dates in other zones,
# python3-vobject for the vCard files of the import tests, python3-icalendar
# and khal as readers of the iCalendar export. The package and its test:
# build-essential, debhelper, dpkg-dev and fakeroot for dpkg-buildpackage,
# lintian for its checks, systemd for systemd-analyze (nothing is started
# or enabled; the package installs only user units).
packages="cmake g++ make pkg-config libical-dev libgtest-dev python3 faketime strace
groff-base man-db tzdata python3-vobject python3-icalendar khal
build-essential debhelper dpkg-dev fakeroot lintian systemd"

case "${1:-}" in
  "") ;;
  --all-builds) packages="$packages clang libclang-rt-14-dev libbenchmark-dev" ;;
  *) echo "usage: $0 [--all-builds]" >&2; exit 2 ;;
esac

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $package"
done
if [ -z "$missing" ]; then
  echo "install-deps: all packages are installed"
  exit 0
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086 # one word per package
apt-get install -y $missing
