#!/usr/bin/env python3
"""Builds assets/data/localStringData.json from the text modules beside it.

    python3 tools/texts/build_local_strings.py          # check and write
    python3 tools/texts/build_local_strings.py --check  # check only; fails if the file is stale

The JSON file is committed; this script only keeps the three languages in step
and refuses to write a table the game would show wrongly.
"""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import strings_game  # noqa: E402
import strings_ui  # noqa: E402

OUTPUT = os.path.join(HERE, "..", "..", "assets", "data", "localStringData.json")
LANGS = ("en", "kr", "jp")

# Every id the game asks for.
REQUIRED_IDS = (
    set(range(10001, 10321)) | {10322, 10323} | set(range(10325, 10399)) | set(range(10400, 10755))
)

# Conversions each format text is given, per language (one string = all three).
FORMAT_ARGS = {
    10034: "s", 10035: "s", 10036: "s", 10037: "s",
    10043: "d",
    10151: "s",
    10296: "ssd",
    10300: "d", 10301: "d", 10302: "d", 10303: "d",
    10331: "sd", 10332: "d", 10333: "dd", 10334: "dd", 10335: "f",
    10340: "s",
    10358: "dd", 10359: "dd",
    10363: "s",
    10370: "d", 10371: "d", 10374: "s", 10375: "d", 10382: "s",
    10386: "dd", 10387: "dd",
    10396: "s",
    10400: "dd", 10401: "dd",
    10407: "d", 10417: "d", 10422: "d", 10433: "d",
    10674: "s", 10675: "dd",
    10679: "d", 10681: "dd", 10687: "dd", 10688: "d", 10689: "d",
    10691: {"en": "dssd", "kr": "ssdd", "jp": "ssdd"},
    10692: "sssd",
    10693: {"en": "dsssd", "kr": "ssdsd", "jp": "ssdsd"},
    10736: "dd",
    10749: "d",
}

# Pieces the game shows back to back: (id, must end with / must start with).
JOINED_ENDS = {10151: "\n", 10333: "\n", 10334: "\n", 10674: "\n", 10675: "\n"}
JOINED_STARTS = {10359: "\n"}
# Followed directly by names: must end in a separator.
NAME_LEADS = (10676, 10747)

CONVERSION = re.compile(r"%([-+ #0]*)(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?(.)", re.S)


def conversions(text):
    """Kinds of the printf conversions in text: 'd', 's' or 'f'; raises on anything else."""
    kinds = []
    i = 0
    while True:
        i = text.find("%", i)
        if i < 0:
            return "".join(kinds)
        if text.startswith("%%", i):
            i += 2
            continue
        m = CONVERSION.match(text, i)
        if not m:
            raise ValueError("dangling %% at %d" % i)
        if "$" in text[i:m.end()] or m.group(2) == "*" or m.group(4) == "*":
            raise ValueError("positional or starred conversion %r" % m.group(0))
        c = m.group(6)
        if c in "di":
            kinds.append("d")
        elif c == "s":
            kinds.append("s")
        elif c in "fFgGeE":
            kinds.append("f")
        else:
            raise ValueError("unexpected conversion %r" % m.group(0))
        i = m.end()


def has_hangul(s):
    return any("\uac00" <= ch <= "\ud7a3" for ch in s)


def has_kana_or_kanji(s):
    return any("\u3040" <= ch <= "\u30ff" or "\u4e00" <= ch <= "\u9fff" for ch in s)


def has_kana(s):
    return any("\u3040" <= ch <= "\u30ff" for ch in s)


def cell_width(s):
    """Rough width in em: CJK and full-width characters 1, spaces a quarter, others about half."""
    return sum(1.0 if ord(ch) >= 0x2e80 else 0.25 if ch == " " else 0.52 for ch in s)


def collect():
    table = {}
    for module in (strings_ui, strings_game):
        part = module.texts()
        overlap = set(table) & set(part)
        if overlap:
            raise SystemExit("ids defined twice: %s" % sorted(overlap))
        table.update(part)
    return table


def check(table):
    errors = []
    missing = REQUIRED_IDS - set(table)
    extra = set(table) - REQUIRED_IDS
    if missing:
        errors.append("missing ids: %s" % sorted(missing))
    if extra:
        errors.append("ids the game never asks for: %s" % sorted(extra))
    for tid, row in sorted(table.items()):
        if not (isinstance(row, tuple) and len(row) == 3):
            errors.append("%d: not a (en, kr, jp) triple" % tid)
            continue
        en, kr, jp = row
        for lang, text in zip(LANGS, row):
            if not isinstance(text, str) or not text.strip():
                errors.append("%d %s: empty" % (tid, lang))
                continue
            if re.search(r"TODO|TBD|FIXME|XXX", text):
                errors.append("%d %s: placeholder %r" % (tid, lang, text))
            expected = FORMAT_ARGS.get(tid, "")
            if isinstance(expected, dict):
                expected = expected[lang]
            try:
                got = conversions(text)
            except ValueError as e:
                errors.append("%d %s: %s" % (tid, lang, e))
                continue
            if got != expected:
                errors.append("%d %s: conversions %r, expected %r: %r" % (tid, lang, got, expected, text))
            if not expected and "%" in text:
                errors.append("%d %s: percent sign in a text without arguments" % (tid, lang))
            if tid in JOINED_ENDS and not text.endswith(JOINED_ENDS[tid]):
                errors.append("%d %s: must end with %r" % (tid, lang, JOINED_ENDS[tid]))
            if tid in JOINED_STARTS and not text.startswith(JOINED_STARTS[tid]):
                errors.append("%d %s: must start with %r" % (tid, lang, JOINED_STARTS[tid]))
            if tid in NAME_LEADS and not re.search(r"[\s:：]$", text):
                errors.append("%d %s: must end with a separator" % (tid, lang))
        if not has_hangul(kr) or has_kana(kr):
            errors.append("%d kr: not Korean: %r" % (tid, kr))
        if not has_kana_or_kanji(jp) or has_hangul(jp):
            errors.append("%d jp: not Japanese: %r" % (tid, jp))
        if kr == en or jp == en:
            errors.append("%d: English copied into another column" % tid)
        if 10045 <= tid <= 10150:
            for lang, text in zip(LANGS, row):
                if cell_width(text) > 14.0:
                    errors.append("%d %s: too wide for a macro cell: %r" % (tid, lang, text))
    return errors


def render(table):
    lines = []
    for tid in sorted(table):
        row = {"index": tid}
        row.update(zip(LANGS, table[tid]))
        lines.append("  " + json.dumps(row, ensure_ascii=False))
    return "[\n" + ",\n".join(lines) + "\n]\n"


def main():
    table = collect()
    errors = check(table)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        raise SystemExit("%d problem(s); nothing written" % len(errors))
    text = render(table)
    path = os.path.normpath(OUTPUT)
    if "--check" in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                raise SystemExit("%s is out of date; run this script" % path)
        print("%s is up to date (%d rows)" % (path, len(table)))
        return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s (%d rows)" % (path, len(table)))


if __name__ == "__main__":
    main()
