#!/usr/bin/env python3
"""Writes a deterministic, realistic comma-separated member list.

The same line count and seed always give the same bytes. Lines mix what real
lists hold: addresses, names with blanks (some with bytes above 127), every
mode letter in both cases (also as whole words, and some invalid ones), yes/no
words in several spellings, missing and empty fields, trailing commas, a sixth
field now and then, and both CR LF and LF line ends.

With --clean the list holds nothing that `rostrix --check` reports: every
address is unique, modes and flags are valid, no name holds a quote and no
line has a sixth field (what the check costs when it finds nothing).

    gen_members.py --lines 100000 --seed 1 OUT
    gen_members.py --lines 100000 --clean --seed 1 OUT
    gen_members.py --long-line 268435456 --seed 1 OUT   # one line of that size
"""

import argparse
import random
import sys

FIRST = ("anna", "ben", "carla", "david", "emma", "felix", "greta", "hugo",
         "ines", "jonas", "karin", "lukas", "maria", "niko", "olga", "paul",
         "rosa", "sven", "tina", "uwe", "vera", "walter", "yusuf", "zoe",
         "alexander", "christina", "maximilian", "johanna", "li", "an")
LAST = ("schmidt", "meyer", "baker", "carter", "diaz", "evans", "foster",
        "green", "hill", "irwin", "jones", "kowalski", "nguyen", "oconnor",
        "petrov", "quinn", "rossi", "silva", "tanaka", "ueda", "vogel",
        "wagner", "xu", "young", "zimmermann", "van der berg", "garcia lopez")
DOMAINS = ("example.org", "example.com", "example.net", "mail.example.de",
           "lists.example.edu", "corp.example.co.uk", "ex.io")
NAME_EXTRAS = ("", "", "", "", "", " (moderator)", " (list owner)", " Jr.",
               " - Sales", " \"Bob\"")
UMLAUT_FIRST = ("J\u00fcrgen", "Zo\u00eb", "Ren\u00e9e", "Bj\u00f6rn",
                "Fran\u00e7ois")
MODES = ("A", "a", "D", "d", "N", "n", "V", "v", "X", "x", "digest",
         "Digest", "normal", "No mail", "vacation", "Vacation", "x-only",
         "z", "Q", " D", "")
YES_NO = ("yes", "Yes", "YES", "y", "Y", "no", "No", "NO", "n", "N", "",
          "true", " yes")


# What --clean leaves out of MODES, YES_NO and NAME_EXTRAS: what the check
# reports (a mode word that is no word for the mode its first letter gives,
# such as "normal" for N, is one).
FLAWED = ("z", "Q", " D", "normal", "x-only", "true", " yes", " \"Bob\"")


def address(rng):
    first = rng.choice(FIRST)
    last = rng.choice(LAST).replace(" ", "")
    style = rng.randrange(5)
    if style == 0:
        local = f"{first}.{last}"
    elif style == 1:
        local = f"{first[0]}{last}"
    elif style == 2:
        local = f"{first}_{last}{rng.randrange(100)}"
    elif style == 3:
        local = f"{first}"
    else:
        local = f"{first}.{last}+lists"
    if rng.random() < 0.05:
        local = local.capitalize()
    return f"{local}@{rng.choice(DOMAINS)}"


def description(rng):
    roll = rng.random()
    if roll < 0.15:
        return ""
    if roll < 0.18:
        first = rng.choice(UMLAUT_FIRST)
    else:
        first = rng.choice(FIRST).capitalize()
    last = " ".join(w.capitalize() for w in rng.choice(LAST).split())
    middle = f" {rng.choice('ABCDEFGHJKLMNPRSTW')}." if roll > 0.85 else ""
    return f"{first}{middle} {last}{rng.choice(NAME_EXTRAS)}"


def member_line(rng, serial=None):
    if serial is None:
        fields = [address(rng), description(rng), rng.choice(MODES),
                  rng.choice(YES_NO), rng.choice(YES_NO)]
    else:
        local, domain = address(rng).split("@")
        name = description(rng)
        while any(flaw in name for flaw in FLAWED):
            name = description(rng)
        fields = [f"{local}.{serial}@{domain}", name,
                  rng.choice([m for m in MODES if m not in FLAWED]),
                  rng.choice([y for y in YES_NO if y not in FLAWED]),
                  rng.choice([y for y in YES_NO if y not in FLAWED])]
    roll = rng.random()
    if roll < 0.04:
        fields = fields[:1]
    elif roll < 0.10:
        fields = fields[:2]
    elif roll < 0.15:
        fields = fields[:3]
    elif roll < 0.17 and serial is None:
        fields.append("extra field")
    line = ",".join(fields)
    if rng.random() < 0.05:
        line += "," * rng.randrange(1, 4)
    return line.encode("utf-8")


def line_end(rng):
    return b"\r\n" if rng.random() < 0.6 else b"\n"


def write_lines(out, count, seed, clean):
    rng = random.Random(seed)
    chunk = []
    for serial in range(count):
        line = member_line(rng, serial if clean else None)
        chunk.append(line + line_end(rng))
        if len(chunk) == 4096:
            out.write(b"".join(chunk))
            chunk.clear()
    out.write(b"".join(chunk))


def write_long_line(out, size, seed):
    """One member line of `size` bytes before its CR LF: a member of nearly
    that size, then a description, mode and flags."""
    rng = random.Random(seed)
    tail = b",Long Line Owner,D,yes,no"
    member_size = size - len(tail)
    alphabet = b"abcdefghijklmnopqrstuvwxyz0123456789.-_"
    block = bytes(rng.choice(alphabet) for _ in range(1 << 16))
    block = block[:-1] + b"@"
    full, rest = divmod(member_size, len(block))
    for _ in range(full):
        out.write(block)
    out.write(block[:rest])
    out.write(tail + b"\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=0)
    parser.add_argument("--long-line", type=int, default=0,
                        help="write one line of this many bytes instead")
    parser.add_argument("--clean", action="store_true",
                        help="nothing for the check to report")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("output")
    args = parser.parse_args()
    with open(args.output, "wb") as out:
        if args.long_line:
            write_long_line(out, args.long_line, args.seed)
        else:
            write_lines(out, args.lines, args.seed, args.clean)
    return 0


if __name__ == "__main__":
    sys.exit(main())
