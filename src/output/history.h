// The history file and the notice of a new installation.
//
// JUBILOT.HIS in settings.programDir holds one line per version that has
// run here: "Jubilot v2.30, " and the date of its first run (DD.MM.YYYY).
// Lines of other versions stay as they are. The first run of a version adds
// its line, tells the user on the console (also in quiet mode), leaves a
// mail announcing the installation to the maintainer in CrossPoint (the
// user can still edit or delete it there) and a notice mail for the user.
//
// Failures: exit code 100 or 101 for a history file that cannot be read or
// written, 101 for a mail that cannot be written, 6 when memory runs out.
#pragma once

#include <string_view>

#include "support/text.h"

namespace jubilot {

// Reads the history file, creating or extending it when this version is
// not in it yet; sets runState.versionKnown (a line, trimmed, begins with
// "Jubilot v2.30") or runState.updateInstall (the file was there without
// such a line).
void checkHistory();

// The text of the notice: "Jubilot v2.30 wurde auf diesem System (" + the
// system name + ") " + "als Update installiert." or "neu installiert.";
// longer than 78 characters, its last blank within the first 78 becomes a
// line break (CR LF).
Text installText(std::string_view systemName, bool update);

// The console notice, the mail to the maintainer (through the FidoNet
// default box when it lies in zone 2, else through a ZConnect or UUCP
// default box, else none) and the notice mail to the user, with their
// report lines.
void giveInstallNotice();

}  // namespace jubilot
