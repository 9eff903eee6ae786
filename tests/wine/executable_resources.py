#!/usr/bin/env python3
"""Reads the resources of Windows executables the way Explorer does and checks what a user sees:
the version resource of Properties > Details (the numbers and texts of this version, the product,
the file's own name and a description of its own) and the icon, at every size in 32-bit colour.

Usage: executable_resources.py PRODUCT VERSION EXECUTABLE...
Prints what each executable says of itself; exits 1 when anything is missing or wrong.
"""

import struct
import sys
from pathlib import Path

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Image:
    """A PE file's resources: `find(type, id)` gives the data of the first language."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((rva, max(size, raw_size), raw))
        if self.resource_rva == 0:
            raise ValueError("no resources")
        self.root = self.offset(self.resource_rva)

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} lies in no section")

    def entries(self, directory):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            yield name, target

    def find(self, kind, ident=None):
        """The bytes of resource `ident` (or the first one) of type `kind`, or None."""
        level = self.root
        for wanted in (kind, ident, None):
            for name, target in self.entries(level):
                if wanted is None or name == wanted:
                    break
            else:
                return None
            if target & 0x80000000:
                level = self.root + (target & 0x7FFFFFFF)
            else:
                rva, size = struct.unpack_from("<II", self.data, self.root + target)
                start = self.offset(rva)
                return self.data[start:start + size]
        return None


def version_nodes(data, start=0):
    """The VS_VERSIONINFO tree as (key, value, children); a value of text is a string."""
    length, value_length, kind = struct.unpack_from("<HHH", data, start)
    end = start + length
    key_end = start + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[start + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    if kind == 1:
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = (position + 3) & ~3
    while position < end:
        child = version_nodes(data, position)
        children.append(child[:3])
        position = (position + child[3] + 3) & ~3
    return key, value, children, length


def check_version(image, path, product, version, problems):
    data = image.find(RT_VERSION)
    if data is None:
        problems.append("no version resource")
        return {}
    key, fixed, children, _ = version_nodes(data)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        problems.append("the version resource is not a VS_VERSIONINFO")
        return {}
    numbers = [int(n) for n in version.split(".")] + [0] * (4 - len(version.split(".")))
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
        if got != numbers:
            problems.append(f"{what} version numbers {got}, expected {numbers}")

    blocks = {k: c for k, _, c in children}
    tables = blocks.get("StringFileInfo", [])
    translations = [v for k, v, _ in blocks.get("VarFileInfo", []) if k == "Translation"]
    if len(tables) != 1 or len(translations) != 1:
        problems.append("not one string table and one translation")
        return {}
    language, codepage = struct.unpack_from("<HH", translations[0])
    table_key, _, strings = tables[0]
    if table_key.upper() != f"{language:04X}{codepage:04X}":
        problems.append(f"the string table {table_key} is not the translation's "
                        f"{language:04X}{codepage:04X}: Explorer would show none of it")
    texts = {k: v for k, v, _ in strings}
    expected = {"ProductName": product, "CompanyName": product, "FileVersion": version,
                "ProductVersion": version, "OriginalFilename": path.name,
                "InternalName": path.stem}
    for name, value in expected.items():
        if texts.get(name) != value:
            problems.append(f"{name} is {texts.get(name)!r}, expected {value!r}")
    copyright_text = texts.get("LegalCopyright", "")
    if "\u00a9" not in copyright_text or product not in copyright_text:
        problems.append(f"LegalCopyright is {copyright_text!r}, expected a \u00a9 and {product}")
    if not texts.get("FileDescription"):
        problems.append("no FileDescription")
    return texts


def check_icon(image, problems):
    group = image.find(RT_GROUP_ICON, 1)
    if group is None:
        problems.append("no icon 1")
        return
    _, kind, count = struct.unpack_from("<HHH", group)
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, _, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = width or 256
        sizes.append(side)
        icon = image.find(RT_ICON, ident)
        if icon is None:
            problems.append(f"the {side}-pixel icon is missing")
        elif icon.startswith(PNG_SIGNATURE):
            png_width, png_height, depth, colour = struct.unpack_from(">IIBB", icon, 16)
            if (png_width, png_height, depth, colour) != (side, side, 8, 6):
                problems.append(f"the {side}-pixel icon is not a {side}x{side} RGBA PNG")
        else:
            _, bmp_width, bmp_height, _, bmp_bits = struct.unpack_from("<IiiHH", icon)
            if (bmp_width, bmp_height, bmp_bits) != (side, 2 * side, 32) or bits != 32:
                problems.append(f"the {side}-pixel icon is not 32-bit colour")
    if kind != 1 or sorted(sizes) != ICON_SIZES:
        problems.append(f"icon sizes {sorted(sizes)}, expected {ICON_SIZES}")


def main(arguments):
    if len(arguments) < 3:
        print("usage: executable_resources.py PRODUCT VERSION EXECUTABLE...", file=sys.stderr)
        return 2
    product, version, paths = arguments[0], arguments[1], [Path(a) for a in arguments[2:]]
    failed = False
    descriptions = {}
    for path in paths:
        problems = []
        try:
            image = Image(path.read_bytes())
            texts = check_version(image, path, product, version, problems)
            check_icon(image, problems)
        except (OSError, ValueError, struct.error, UnicodeDecodeError) as error:
            problems.append(str(error))
            texts = {}
        description = texts.get("FileDescription", "")
        if description in descriptions:
            problems.append(f"the same description as {descriptions[description]}")
        descriptions[description] = path.name
        if problems:
            failed = True
            for problem in problems:
                print(f"{path.name}: {problem}")
        else:
            print(f"{path.name}: {texts['ProductName']} {texts['FileVersion']}, "
                  f"\"{description}\", {texts['LegalCopyright']}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
