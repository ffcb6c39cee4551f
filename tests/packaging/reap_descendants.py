#!/usr/bin/env python3
"""Runs a command as a child subreaper and waits for it and for every process it leaves
behind, so that the exit status of a program started by a launcher that does not wait for
it (dex) can still be told. Each process reaped is written to LOG as "PID STATUS" (the exit
status, or 128 + the signal that ended it); ends when no descendant is left.

    reap_descendants.py LOG COMMAND [ARGS...]
"""
import ctypes
import os
import subprocess
import sys

PR_SET_CHILD_SUBREAPER = 36


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: reap_descendants.py LOG COMMAND [ARGS...]")
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("reap_descendants.py: cannot become a child subreaper")
    with open(sys.argv[1], "w", buffering=1) as log:
        subprocess.Popen(sys.argv[2:])
        while True:
            try:
                pid, status = os.wait()
            except ChildProcessError:
                return
            code = os.waitstatus_to_exitcode(status)
            print(pid, code if code >= 0 else 128 - code, file=log)


main()
