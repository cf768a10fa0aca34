"""Reader of the "[id]" block files beside it (hero_lines_*.txt, questions.txt).

Blank lines and "#" comments are skipped; a header line opens a block and any
other line is "key = English | Korean | Japanese".
"""

import os
import re


def read_entries(paths, header):
    """Yields (where, match, key, parts) for every line that counts, where being
    "file:line": match is set for a line matching the header pattern, key and
    parts (the stripped texts) for the others. Checking them is the caller's."""
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.strip()
                if not line or line.startswith("#"):
                    continue
                where = "%s:%d" % (os.path.basename(path), number)
                m = re.fullmatch(header, line)
                if m:
                    yield where, m, None, None
                    continue
                key, _, value = line.partition(" = ")
                yield where, None, key, tuple(p.strip() for p in value.split(" | "))
