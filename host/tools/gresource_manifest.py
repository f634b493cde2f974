#!/usr/bin/env python3
"""Writes a GResource manifest listing every file of the built user interface.

Usage: gresource_manifest.py <ui/dist> <output.xml>
Files are stored under the prefix /com/quillora/app/ui, keeping their relative paths.
"""
import os
import sys
from xml.sax.saxutils import escape


def main() -> int:
    dist, output = sys.argv[1], sys.argv[2]
    files = []
    for folder, _, names in os.walk(dist):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), dist))
    files.sort()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<gresources>", '  <gresource prefix="/com/quillora/app/ui">']
    lines += [f"    <file>{escape(path)}</file>" for path in files]
    lines += ["  </gresource>", "</gresources>", ""]
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines))
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
