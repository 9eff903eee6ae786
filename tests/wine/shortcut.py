#!/usr/bin/env python3
"""Reads a Windows shortcut (.lnk) and prints what it starts, one `field=value` line each:
target, arguments, directory (the start directory), icon and description; a field the shortcut
does not hold is printed empty.

Usage: shortcut.py FILE.lnk
"""

import struct
import sys
from pathlib import Path

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, start, unicode):
    if unicode:
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    return data[start:data.index(b"\0", start)].decode("latin-1")


def read(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data)
    if size != 0x4C or clsid != LINK_CLSID:
        raise ValueError("not a shortcut")
    fields = dict.fromkeys(("target", "arguments", "directory", "icon", "description"), "")
    position = 0x4C
    if flags & HAS_ID_LIST:
        position += 2 + struct.unpack_from("<H", data, position)[0]
    if flags & HAS_LINK_INFO:
        info = position
        info_size, header_size, info_flags, _, base, _, suffix = struct.unpack_from(
            "<IIIIIII", data, info)
        if info_flags & 1:  # a local path: the base, then the common suffix
            if header_size >= 0x24:
                base_unicode, suffix_unicode = struct.unpack_from("<II", data, info + 28)
                fields["target"] = (c_string(data, info + base_unicode, True)
                                    + c_string(data, info + suffix_unicode, True))
            else:
                fields["target"] = c_string(data, info + base, False) + c_string(
                    data, info + suffix, False)
        position += info_size
    unicode = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "description"), (HAS_RELATIVE_PATH, None),
                       (HAS_WORKING_DIR, "directory"), (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon")):
        if not flags & flag:
            continue
        count = struct.unpack_from("<H", data, position)[0]
        width = 2 if unicode else 1
        text = data[position + 2:position + 2 + count * width]
        position += 2 + count * width
        if name:
            # Some writers count the closing zero too.
            fields[name] = text.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
    return fields


def main(arguments):
    if len(arguments) != 1:
        print("usage: shortcut.py FILE.lnk", file=sys.stderr)
        return 2
    try:
        fields = read(Path(arguments[0]).read_bytes())
    except (OSError, ValueError, struct.error, UnicodeDecodeError) as error:
        print(f"shortcut.py: {arguments[0]}: {error}", file=sys.stderr)
        return 1
    for name, value in fields.items():
        print(f"{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
