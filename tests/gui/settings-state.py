#!/usr/bin/env python3
"""Reads and rewrites the state that the standalone program keeps in its settings file.

The state is the plug-in's chunk ("VC2!", the length of the text, the XML text and a zero byte),
written by JUCE as "<size>.<characters>": six bits a character, least significant bits first.

    settings-state.py name <settings>             prints the state's preset name and its length
    settings-state.py set-name <settings> <count> names the state with <count> distinct code
                                                  points that no typeface has (plane 4)
"""
import re
import struct
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
PATTERN = re.compile(r'(<VALUE name="filterState" val=")([0-9]+)\.([^"]*)(")')


def decode(size, text):
    bits = 0
    count = 0
    out = bytearray()
    for c in text:
        bits |= ALPHABET.index(c) << count
        count += 6
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    return bytes(out[:size])


def encode(data):
    chars = []
    padded = data + b"\0" * (-len(data) % 3)
    for i in range(0, len(padded), 3):
        value = padded[i] | padded[i + 1] << 8 | padded[i + 2] << 16
        chars.extend(ALPHABET[(value >> shift) & 63] for shift in (0, 6, 12, 18))
    return "%d.%s" % (len(data), "".join(chars[:(len(data) * 8 + 5) // 6]))


def read_state(settings):
    match = PATTERN.search(open(settings, encoding="utf-8").read())
    if match is None:
        sys.exit("no state in " + settings)
    chunk = decode(int(match.group(2)), match.group(3))
    magic, length = struct.unpack_from("<4sI", chunk)
    if magic != b"VC2!":
        sys.exit("not a state chunk in " + settings)
    return chunk[8:8 + length].rstrip(b"\0").decode("utf-8")


def main():
    command, settings = sys.argv[1], sys.argv[2]
    xml = read_state(settings)

    if command == "name":
        found = re.search(r' presetName="([^"]*)"', xml)
        name = found.group(1) if found else ""
        print("%d %s" % (len(name), name[:60]))
    elif command == "set-name":
        name = "".join(chr(0x40000 + i) for i in range(int(sys.argv[3])))
        xml = re.sub(r' presetName="[^"]*"', "", xml, count=1)
        xml = re.sub(r"(<[A-Za-z_][\w.-]*)", lambda m: m.group(1) + ' presetName="' + name + '"', xml, count=1)
        text = xml.encode("utf-8")
        chunk = struct.pack("<4sI", b"VC2!", len(text)) + text + b"\0"
        content = open(settings, encoding="utf-8").read()
        content = PATTERN.sub(lambda m: m.group(1) + encode(chunk) + m.group(4), content, count=1)
        open(settings, "w", encoding="utf-8").write(content)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
