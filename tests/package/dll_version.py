#!/usr/bin/env python3
"""Prints the version resource of a Windows DLL, one line a field:

    fixed_file_version 1.0.0.0
    fixed_product_version 1.0.0.0
    FileVersion 1.0.0
    ProductVersion 1.0.0

The fixed fields are the VS_FIXEDFILEINFO numbers, the others the strings of
the StringFileInfo block.  Usage: dll_version.py ebbon.dll
"""
import struct
import sys

FIXED_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def fixed_versions(data):
    at = data.find(FIXED_SIGNATURE)
    if at < 0:
        return {}
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    return {"fixed_file_version": dotted(file_ms, file_ls),
            "fixed_product_version": dotted(product_ms, product_ls)}


def string_value(data, key):
    """The UTF-16 value that follows the UTF-16 key in a String block."""
    at = data.find(key.encode("utf-16-le") + b"\0\0")
    if at < 0:
        return None
    at += 2 * len(key) + 2
    while data[at:at + 2] == b"\0\0":  # padding to the next 32-bit boundary
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    fields = fixed_versions(data)
    for key in ("FileVersion", "ProductVersion"):
        fields[key] = string_value(data, key)
    for key, value in fields.items():
        print(key, value)
    return 0 if all(fields.values()) and len(fields) == 4 else 1


if __name__ == "__main__":
    sys.exit(main())
