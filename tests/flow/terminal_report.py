#!/usr/bin/env python3
"""The fatal report at a terminal: the real binary with its standard input and
output a pseudo-terminal, started where its first data file is missing. Checked
byte for byte and in time: the report line between line ends, the line end and
"Hit any key to return to system", then a pause in which typed keys are dropped
(nothing echoed, the program still waiting), then one key ends the wait with a
last line end and exit code 255.

Usage: terminal_report.py VOSTEK_BINARY
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"Hit any key to return to system"
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def read_for(fd, seconds, into):
    """Reads what the program writes for `seconds`; gives the moments of arrival."""
    end = time.monotonic() + seconds
    moments = []
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return moments
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            return moments
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the program has ended and closed the terminal
            return moments
        if not chunk:
            return moments
        into.extend(chunk)
        moments.append((time.monotonic(), len(into)))


def main():
    binary = os.path.realpath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        master, slave = pty.openpty()
        # The terminal passes the program's bytes as they are (no CR added before LF)
        # and echoes typed keys as a terminal does until the program says otherwise.
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] |= termios.ECHO | termios.ICANON
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=work, XDG_DATA_HOME=os.path.join(work, "data"))
        env.pop("DISPLAY", None)
        started = time.monotonic()
        proc = subprocess.Popen([binary, "--no-wait"], cwd=work, stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, env=env, start_new_session=True)
        os.close(slave)
        out = bytearray()
        while PROMPT not in out and time.monotonic() - started < 20:
            read_for(master, 0.05, out)
        prompted = time.monotonic()
        if PROMPT not in out:
            fail("no key prompt within 20 s: %r" % bytes(out))
            proc.kill()
            return
        # A key typed at once, in the pause: dropped.
        os.write(master, b"a")
        read_for(master, 1.0, out)
        if proc.poll() is not None:
            fail("keys typed in the pause ended the wait (exit code %s)" % proc.returncode)
        report = re.fullmatch(
            rb"\r\nFile not found in module VUTS22   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n\r\n" + PROMPT, bytes(out))
        if report is None:
            fail("the output before the key, byte for byte: %r" % bytes(out))
        else:
            print("ok: report, line end and prompt, byte for byte; nothing echoed: %r" % bytes(out))
        # The key that ends the wait, typed a second after the prompt.
        before = len(out)
        pressed = time.monotonic()
        os.write(master, b"c")
        try:
            code = proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            fail("a key after the pause did not end the wait")
            proc.kill()
            code = proc.wait()
        ended = time.monotonic()
        read_for(master, 0.2, out)
        tail = bytes(out[before:])
        if tail != b"\r\n":
            fail("after the key: %r, expected a last line end" % tail)
        if code != 255:
            fail("exit code %d, expected 255" % code)
        print("ok: the prompt %.2f s after the start, the key %.2f s after the prompt, the end %.3f s after the key, "
              "exit code %d" % (prompted - started, pressed - prompted, ended - pressed, code))
        os.close(master)
        err = proc.stderr.read().decode(errors="replace")
        if err:
            print("standard error: " + err.strip())


main()
sys.exit(1 if failures else 0)
