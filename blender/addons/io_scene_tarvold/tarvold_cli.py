"""Finding and running the `tarvold` command line tool."""

import os
import shutil
import subprocess


class TarvoldNotFound(Exception):
    pass


def find_tarvold(preference=""):
    """The tarvold program: the add-on preference, else $TARVOLD, else `tarvold` on PATH."""
    for source, value in (("the add-on preference", preference), ("TARVOLD", os.environ.get("TARVOLD", ""))):
        if value:
            path = os.path.abspath(os.path.expanduser(value))
            if os.path.isfile(path) and os.access(path, os.X_OK):
                return path
            raise TarvoldNotFound(f"tarvold named by {source} is not an executable file: {path}")
    found = shutil.which("tarvold")
    if found:
        return found
    raise TarvoldNotFound("tarvold was not found: set the add-on preference \"tarvold program\", "
                          "the environment variable TARVOLD, or put tarvold on PATH")


def run(program, arguments):
    """Runs tarvold with the arguments (a list: no shell); returns (exit status, stdout, stderr)."""
    done = subprocess.run([program] + list(arguments), stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return (done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"))


def report_lines(text):
    return [line for line in text.replace("\r\n", "\n").split("\n") if line.strip()]
