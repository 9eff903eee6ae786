#!/usr/bin/env python3
"""Computes the log tree SkeinerWard must leave for a known sequence of block contents, and
compares it with a real tree byte for byte.

This is a second, independent statement of the capture rules (the rollover at every change of
date or hour, the acceptance rule, the restored last record after a restart, the three kinds of
summary line, directories only for records), written without looking at the program's code
paths, so that the two can catch each other's mistakes.

The model writes each record the moment it is accepted. The program hands it to a writer that
may be held up by the storage, but it keeps every accepted record in order, counts a record in
the statistics only when its line is written (into that record's own hour) and saves as Last the
last record on disk; for a run whose close wrote everything (exit code 0, which the callers
require) that gives the same tree and the same Last as writing at once.

Usage: skein_check.py BASE_DIR TEXTS_FILE [--last TEXT] [--exit-summary] [--settings FILE]
                      [--restart-after N ...]
  TEXTS_FILE  the texts the block held, in order, one per line (as skein-feed --print writes
              them); the first is what the program's first poll read.
  --last      the last record of the settings at start (default: empty)
  --exit-summary  the run ended with a close request, which writes the exit line
  --settings  the settings file after the run: its Last must be the last record on disk
  --restart-after  after the Nth text the program was closed and started again, with that text
              still in the block (may be given more than once)
Prints the differences and exits 1 when the trees differ, 0 when they are equal.
"""

import argparse
import os
import re
import sys
from pathlib import Path


def release():
    """The release these tools come with, as project() in CMakeLists.txt names it."""
    cmake = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
    return " ".join(re.search(r"^project\((\w+) VERSION ([\d.]+)", cmake, re.M).groups())


def cut(text, position, count):
    return text[position - 1:position - 1 + count]


# The port names take any digit, and the superscript one, two and three of Windows' Western code
# page.
DEVICES = {b"CON", b"PRN", b"AUX", b"NUL"} | {p + bytes([n]) for p in (b"COM", b"LPT")
                                              for n in b"0123456789\xb9\xb2\xb3"}


def safe(field):
    """A field as a path component: bytes Windows refuses in names, and trailing dots and blanks,
    become underscores, and so does the first letter of a device name."""
    out = bytes(b"_"[0] if c < 0x20 or c in b'/\\:*?"<>|' else c for c in field)
    kept = out.rstrip(b". ")
    out = kept + b"_" * (len(out) - len(kept))
    return b"_" + out[1:] if out.upper() in DEVICES else out


def as_restored(value):
    """A value as the settings file gives it back: up to its first CR or LF, without blanks or
    tabs at either end."""
    for stop, byte in enumerate(value):
        if byte in b"\r\n":
            value = value[:stop]
            break
    return value.strip(b" \t")


class Model:
    def __init__(self, last):
        self.files = {}  # relative path (bytes) -> expected content
        self.last = last
        self.start(last)

    def start(self, last):
        """A run of the program, with `last` as the settings gave it back."""
        self.restored = as_restored(last)
        self.logged_this_run = False
        self.current = b""
        self.active = None
        self.first_poll_done = False
        self.period = b""
        self.counts = [0, 0, 0]
        self.stats_path = None  # open statistics file
        self.stats_mark = False
        self.log_path = None
        self.day_dir = b""

    def restart(self):
        self.close()
        self.start(self.last)

    def append(self, path, line):
        self.files[path] = self.files.get(path, b"") + line + b"\r\n"

    def summary(self, prefix, label):
        t, x, n = self.counts
        return prefix + label + b"%d transmitted %d not transmitted %d" % (t, x, n)

    def is_new(self, text):
        if len(text) < 36:
            return False
        if not self.logged_this_run:
            return as_restored(text) != self.restored
        return text != self.last

    def poll(self, text):
        self.current = text
        hour = cut(text, 12, 2)
        # The hour is the whole date and hour: the same hour of another day is another file.
        when = (cut(text, 1, 4), cut(text, 6, 2), cut(text, 9, 2), hour)
        if not self.first_poll_done:
            self.period = hour
            self.first_poll_done = True
        if when != self.active:
            if self.stats_path is not None:
                self.append(self.stats_path, self.summary(text[:13], b":00 Total "))
                self.stats_path = None
                self.stats_mark = False
                self.counts = [0, 0, 0]
                self.period = hour
            self.log_path = None
            self.active = when
            levels = [safe(cut(text, 1, 4)), safe(cut(text, 6, 2)), safe(cut(text, 9, 2))]
            self.day_dir = b"/".join(level for level in levels if level)
        if not self.is_new(text):
            return
        self.counts[0] += 1
        self.counts[1 if text[-1:] == b"1" else 2] += 1
        if self.stats_mark:
            if hour != self.period:
                self.period = hour
                self.append(self.stats_path, self.summary(text[:13], b":00 total "))
                self.counts = [0, 0, 0]
        else:
            self.stats_path = self.join(safe(hour) + b"-Statistics.txt")
            self.stats_mark = True
            self.files.setdefault(self.stats_path, b"")
        if self.log_path is None:
            self.log_path = self.join(safe(hour) + b".log")
        self.append(self.log_path, text)
        self.last = text  # the last record on disk
        self.logged_this_run = True

    def join(self, name):
        return self.day_dir + b"/" + name if self.day_dir else name

    def close(self):
        if self.stats_path is not None:
            self.append(self.stats_path, self.summary(self.current[:16], b" Total "))
            self.stats_path = None


def tree(base):
    """The files below `base` with their bytes, and its directories."""
    found, directories = {}, set()
    for root, subdirectories, names in os.walk(base):
        for name in subdirectories:
            directories.add(os.fsencode(os.path.relpath(os.path.join(root, name), base)))
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.fsencode(os.path.relpath(path, base))] = f.read()
    return found, directories


def directories_of(files):
    """Every directory that holds one of `files`, with its parents."""
    directories = set()
    for path in files:
        parts = path.split(b"/")[:-1]
        for depth in range(1, len(parts) + 1):
            directories.add(b"/".join(parts[:depth]))
    return directories


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", action="version", version="skein-check (%s)" % release())
    parser.add_argument("base")
    parser.add_argument("texts")
    parser.add_argument("--last", default="")
    parser.add_argument("--exit-summary", action="store_true")
    parser.add_argument("--settings")
    parser.add_argument("--restart-after", type=int, action="append", default=[])
    args = parser.parse_args()

    with open(args.texts, "rb") as f:
        texts = [line[:-1] if line.endswith(b"\n") else line for line in f.read().split(b"\n")]
    if texts and texts[-1] == b"":
        texts.pop()  # the LF after the last text
    model = Model(os.fsencode(args.last))
    previous = None
    for count, text in enumerate(texts, start=1):
        if text != previous:  # a text held over several polls is one text
            model.poll(text)
        previous = text
        if count in args.restart_after:
            model.restart()
            model.poll(text)  # the new run's first poll finds the text still in the block
    if args.exit_summary:
        model.close()

    expected = model.files
    actual, directories = tree(args.base)
    problems = []
    for directory in sorted(directories - directories_of(expected)):
        problems.append("a directory without a record: %s" % directory.decode(errors="replace"))
    for path in sorted(set(expected) | set(actual)):
        want, got = expected.get(path), actual.get(path)
        if want == got:
            continue
        if got is None:
            problems.append("missing: %s" % path.decode(errors="replace"))
        elif want is None:
            problems.append("unexpected: %s" % path.decode(errors="replace"))
        else:
            w, g = want.split(b"\r\n"), got.split(b"\r\n")
            at = next((i for i, (a, b) in enumerate(zip(w, g)) if a != b), min(len(w), len(g)))
            problems.append("differs: %s at line %d: expected %r, got %r" % (
                path.decode(errors="replace"), at + 1,
                w[at] if at < len(w) else None, g[at] if at < len(g) else None))
    if args.settings:
        with open(args.settings, "rb") as f:
            saved = [line for line in f.read().split(b"\r\n") if line.startswith(b"Last = ")]
        if saved != [b"Last = " + model.last]:
            problems.append("settings: expected Last = %r, got %r" % (model.last, saved))
    lines = sum(content.count(b"\r\n") for content in expected.values())
    print("skein-check: %d texts, %d files, %d lines expected; %d differences"
          % (len(texts), len(expected), lines, len(problems)))
    for problem in problems[:20]:
        print("  " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
