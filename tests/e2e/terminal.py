"""Runs of the built program on a pseudo-terminal: start it with the
terminal as its standard input and output, read what it shows, and wait for
its end."""
import fcntl
import os
import pty
import resource
import select
import shutil
import signal
import struct
import termios
import time

import e2e


def spawn(case, args, env, rows=25, cwd=None, date=None):
    """Starts the program with `args` on a new pseudo-terminal of `rows`
    rows (the run's date fixed when `date` is given); skips the case where no
    terminal can be opened. Returns (pid, master, slave); both ends are
    closed when the case ends."""
    command = [e2e.BINARY] + list(args)
    try:
        master, slave = pty.openpty()
    except OSError as error:
        case.skipTest("no pseudo-terminal here: %s" % error)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
    environment = {"PATH": "/usr/bin:/bin", "ASAN_OPTIONS": "verify_asan_link_order=0"}
    environment.update(env)
    if date is not None:
        if shutil.which("faketime") is None:
            case.skipTest("no faketime")
        command, environment = e2e.frozen_clock(command, environment, date)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(master)
        if cwd is not None:
            os.chdir(cwd)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.execve(command[0], command, environment)
    case.addCleanup(os.close, master)
    case.addCleanup(os.close, slave)
    return pid, master, slave


def read_until(fd, needle, timeout=20):
    """What the terminal shows until `needle` appears, the output ends or the
    time is up."""
    data = b""
    end = time.time() + timeout
    while needle not in data and time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data


def wait_for_raw_keys(fd, timeout=5):
    """Waits until the program has put the terminal into its raw key mode
    (no echo, no line mode), which it does right after showing its prompt;
    gives the local mode flags then (or at the end of the time)."""
    end = time.time() + timeout
    lflag = termios.tcgetattr(fd)[3]
    while lflag & (termios.ECHO | termios.ICANON) and time.time() < end:
        time.sleep(0.02)
        lflag = termios.tcgetattr(fd)[3]
    return lflag


def wait_or_kill(pid, timeout=10):
    """The exit code of the program, or None when it had to be killed."""
    end = time.time() + timeout
    while time.time() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.05)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None
