#!/usr/bin/env python3
"""The column selection alone, with Python's csv module, to set beside
`rostrix --columns`: reads the export IN, writes the columns NAMES of every
row to OUT as CSV.

    select_columns.py IN OUT NAME...
"""

import csv
import sys


def main():
    source, target, *names = sys.argv[1:]
    with open(source, newline="", encoding="utf-8") as f, \
            open(target, "w", newline="", encoding="utf-8") as out:
        reader = csv.reader(f)
        writer = csv.writer(out)
        header = next(reader)
        wanted = [header.index(name) for name in names]
        writer.writerow(names)
        for row in reader:
            writer.writerow([row[i] if i < len(row) else "" for i in wanted])


if __name__ == "__main__":
    main()
