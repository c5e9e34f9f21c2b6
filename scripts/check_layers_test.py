#!/usr/bin/env python3
"""scripts/check-layers passes on winport as it is and fails on a planted fault.

Each case copies winport's library files into a temporary folder, plants one
include, and expects the check to fail naming the fault.
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CHECK = HERE / "check-layers"
WINPORT = HERE.parent / "winport"

# (name, file to plant in, include planted, words the check must print)
CASES = [
    ("a lower module includes a higher one", "src/base/text.cpp", '#include "winport/ui/window.h"',
     "base includes ui"),
    ("a module includes one of its own floor", "src/gfx/region.cpp", '#include "winport/audio/sound.h"',
     "gfx includes audio"),
    ("an internal header of a higher module", "src/loop/thread.cpp", '#include "ui/window_table.h"',
     "loop includes ui"),
    ("two files include each other", "src/os/path.cpp", '#include "winport/os/file.h"',
     "include each other in a loop"),
]


def run_check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = []
    clean = run_check(WINPORT)
    if clean.returncode != 0:
        failures.append("winport as it is: " + clean.stderr.strip())
    for name, path, include, words in CASES:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for part in ("include", "src"):
                shutil.copytree(WINPORT / part, root / part)
            planted = root / path
            planted.write_text(planted.read_text(encoding="utf-8") + "\n" + include + "\n", encoding="utf-8")
            result = run_check(root)
            if result.returncode == 0 or words not in result.stderr:
                failures.append(f"{name}: exit {result.returncode}, said {result.stderr.strip()!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
