#!/usr/bin/python3
"""Prints every property of every card of a vCard file as python3-vobject
reads it, one "NAME:value" a line, sorted within each card. Parts of N,
ADR, ORG and GENDER end in "|" each; each category is a line; line breaks
in values are written as backslash n; inline data as its base64."""
import base64
import sys

import vobject

SKIPPED = {"VERSION", "PRODID", "REV", "UID"}


def text(value):
    if isinstance(value, bytes):
        return base64.b64encode(value).decode()
    if isinstance(value, list):
        return ",".join(text(v) for v in value)
    return str(value)


def parts(values):
    return "".join(text(v) + "|" for v in values)


def shown(line):
    name = line.name.upper()
    v = line.value
    if name == "N":
        return [parts([v.family, v.given, v.additional, v.prefix, v.suffix])]
    if name == "ADR":
        return [parts([v.box, v.extended, v.street, v.city, v.region, v.code, v.country])]
    if name in ("ORG", "GENDER"):
        return [parts(v if isinstance(v, list) else str(v).split(";"))]
    if name == "CATEGORIES":
        return [text(c) for c in v]
    value = text(v)
    if name in ("PHOTO", "LOGO", "SOUND", "KEY") and value.startswith("data:") and ";base64," in value:
        value = value.split(";base64,", 1)[1]
    return [value]


with open(sys.argv[1], encoding="utf-8") as f:
    for card in vobject.readComponents(f.read()):
        lines = []
        for line in card.getChildren():
            name = line.name.upper()
            if name in SKIPPED or name.startswith("X-QUILLET-"):
                continue
            for value in shown(line):
                lines.append(name + ":" + value.replace("\r\n", "\n").replace("\n", "\\n"))
        print("BEGIN")
        for line in sorted(lines):
            print(line)
        print("END")
