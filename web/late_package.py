#!/usr/bin/env python3
"""The page's late packages: the assets the game reads after its first frame, each part in one
file that the page fetches once the game has started (web/tiletrio.html unpacks it into the
game's file system). One request a part rather than one a file (the levels alone are 1,001).

A package is "TTPK", the length of its index (4 bytes, little-endian), the index (JSON: a list
of [path, bytes], paths relative to the asset folder) and the files' bytes one after another, in
the index's order.

Usage (as a module): write(folder, package_path) packs every file under folder, in a fixed
order, and writes the package only when its bytes changed.
"""
import json
import os
import struct

MAGIC = b"TTPK"


def pack(folder):
    """The package's bytes for every file under folder (sorted by path)."""
    entries = []
    for root, _, files in os.walk(folder):
        for name in files:
            full = os.path.join(root, name)
            entries.append((os.path.relpath(full, folder).replace(os.sep, "/"), full))
    entries.sort()
    blobs = []
    index = []
    for rel, full in entries:
        with open(full, "rb") as f:
            data = f.read()
        index.append([rel, len(data)])
        blobs.append(data)
    head = json.dumps(index, separators=(",", ":")).encode()
    return MAGIC + struct.pack("<I", len(head)) + head + b"".join(blobs)


def write(folder, package_path):
    data = pack(folder)
    if os.path.exists(package_path):
        with open(package_path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(os.path.abspath(package_path)), exist_ok=True)
    with open(package_path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(package_path + ".tmp", package_path)
