#!/usr/bin/env python3
"""Writes a deterministic export shaped like a mail-marketing audience
export: a header of quoted column names, then one row per subscriber with
every cell quoted, CR LF line ends, names with bytes above 127, addresses
with commas, now and then a doubled quote, a note over two lines or an empty
address. The same row count and seed always give the same bytes.

    gen_export.py --rows 1000000 --seed 1 OUT

With --open-quote the first row's First Name opens a quote that is never
closed, and the rows after it are written without quotes (commas and quotes
in their cells made blanks): the cell runs to the end of the data.
"""

import argparse
import random

COLUMNS = ("Email Address", "First Name", "Last Name", "Address",
           "Phone Number", "MEMBER_RATING", "OPTIN_TIME", "CONFIRM_TIME",
           "LAST_CHANGED", "NOTES", "TAGS")
FIRST = ("Anna", "Ben", "Carla", "David", "Emma", "Felix", "Greta", "Hugo",
         "In\u00e9s", "Jonas", "Karin", "Luc", "Mar\u00eda Jos\u00e9", "Niko",
         "Olga", "Paul", "Rosa", "Sven", "Tina", "Zo\u00eb", "Mei", "Li")
LAST = ("Berg", "Dubois", "Novak", "V\u00e1squez", "Xu", "Schmidt", "Meyer",
        "Carter", "Diaz", "Evans", "Kowalski", "Nguyen", "O'Connor", "Petrov",
        "Rossi", "Silva", "Tanaka", "Vogel", "van der Berg", "Garc\u00eda")
STREETS = ("Storgatan", "Main Street", "Rue de la Paix", "Hauptstra\u00dfe",
           "Via Roma")
CITIES = ("Lund", "Springfield", "Paris", "Berlin", "Roma", "Praha")
DOMAINS = ("example.org", "example.com", "example.net", "mail.example.de")
TAGS = ("", "", "", "board", "\"\"vip\"\"", "volunteer,speaker")


def stamp(rng):
    return "2025-%02d-%02d %02d:%02d:%02d" % (
        rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 23),
        rng.randint(0, 59), rng.randint(0, 59))


def row(rng, number, quoted=True):
    first = rng.choice(FIRST)
    last = rng.choice(LAST)
    local = "%s.%s%d" % (first.split()[0].lower(), last.split()[-1].lower(),
                         number)
    local = local.encode("ascii", "ignore").decode().replace("'", "")
    email = "" if rng.random() < 0.01 else local + "@" + rng.choice(DOMAINS)
    address = "" if rng.random() < 0.6 else "%s %d, %s" % (
        rng.choice(STREETS), rng.randint(1, 200), rng.choice(CITIES))
    phone = "" if rng.random() < 0.7 else "+%d %d" % (
        rng.randint(1, 99), rng.randint(1000000, 9999999))
    notes = "" if rng.random() < 0.98 else "met at the fair,\r\nsays hi"
    cells = (email, first, last, address, phone, str(rng.randint(1, 5)),
             stamp(rng), stamp(rng), stamp(rng), notes, rng.choice(TAGS))
    if not quoted:
        return ",".join(cell.replace(",", " ").replace('"', " ")
                        .replace("\r\n", " ") for cell in cells) + "\r\n"
    return ",".join('"' + cell + '"' for cell in cells) + "\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rows", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--open-quote", action="store_true")
    parser.add_argument("out")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with open(args.out, "w", encoding="utf-8", newline="") as f:
        f.write(",".join('"' + name + '"' for name in COLUMNS) + "\r\n")
        if args.open_quote:
            f.write('"anna.berg@example.org","never closed\r\n')
        for number in range(args.rows):
            f.write(row(rng, number, not args.open_quote))


if __name__ == "__main__":
    main()
