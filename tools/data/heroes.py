"""Hero dialogue and question rows for the three languages.

The hero lines live in hero_lines_*.txt ("key = English | Korean | Japanese",
one "[id]" block per hero); the questions are below. Each hero's own three
questions (51..100) are shared with other heroes who give other answers, so
they are phrased about the hero who asks, and the hero's lines hint at his
own answers.
"""

import glob
import os
import sys

from blockfile import read_entries

HERE = os.path.dirname(os.path.abspath(__file__))
LANGS = ("en", "ko", "ja")

# The text table's name list is the one source of the hero names.
sys.path.insert(0, os.path.join(HERE, "..", "texts"))
from names import HERO_NAMES  # noqa: E402

# hero: (battle ability, castle ability, ((question, answer) x 3))
HERO_TABLE = {
    1: (1010, 2025, ((60, 2), (66, 1), (76, 2))),
    2: (1005, 2017, ((51, 1), (63, 4), (81, 1))),
    3: (1013, 2022, ((53, 4), (68, 3), (70, 1))),
    4: (1023, 2008, ((61, 2), (71, 2), (84, 2))),
    5: (1021, 2006, ((89, 3), (94, 1), (100, 4))),
    6: (1003, 2020, ((74, 2), (82, 1), (83, 2))),
    7: (1007, 2001, ((64, 3), (70, 2), (72, 4))),
    8: (1018, 2018, ((56, 1), (63, 4), (77, 1))),
    9: (1006, 2024, ((85, 3), (87, 2), (91, 2))),
    10: (1015, 2010, ((62, 1), (65, 4), (67, 1))),
    11: (1005, 2002, ((80, 1), (90, 3), (95, 1))),
    12: (1011, 2019, ((52, 1), (73, 2), (99, 1))),
    13: (1019, 2023, ((59, 2), (78, 1), (95, 3))),
    14: (1017, 2002, ((75, 4), (85, 2), (87, 1))),
    15: (1026, 2014, ((54, 3), (56, 3), (69, 2))),
    16: (1004, 2005, ((52, 2), (59, 4), (73, 3))),
    17: (1016, 2003, ((57, 2), (93, 4), (96, 3))),
    18: (1011, 2001, ((55, 1), (86, 2), (88, 4))),
    19: (1013, 2007, ((55, 2), (64, 4), (98, 1))),
    20: (1022, 2012, ((76, 1), (86, 3), (92, 3))),
    21: (1014, 2010, ((63, 4), (71, 1), (97, 2))),
    22: (1020, 2011, ((62, 1), (66, 2), (72, 4))),
    23: (1012, 2009, ((58, 1), (59, 3), (89, 1))),
    24: (1024, 2008, ((54, 2), (61, 1), (77, 3))),
    25: (1007, 2001, ((60, 3), (78, 2), (83, 4))),
    26: (1008, 2007, ((56, 4), (74, 1), (75, 2))),
    27: (1018, 2016, ((57, 1), (81, 1), (82, 2))),
    28: (1024, 2020, ((84, 4), (91, 1), (93, 1))),
    29: (1022, 2015, ((65, 3), (80, 4), (91, 3))),
    30: (1002, 2021, ((58, 2), (67, 1), (69, 2))),
    31: (1001, 2021, ((96, 2), (99, 3), (100, 2))),
    32: (1009, 2002, ((51, 3), (68, 2), (98, 1))),
    33: (1004, 2004, ((71, 4), (77, 3), (87, 4))),
    34: (1027, 2004, ((53, 4), (63, 1), (70, 3))),
    35: (1019, 2013, ((83, 2), (88, 3), (97, 1))),
    36: (1026, 2016, ((53, 2), (90, 2), (92, 4))),
    37: (1008, 2026, ((53, 3), (98, 2), (99, 4))),
    38: (1006, 2004, ((54, 4), (79, 1), (92, 2))),
    39: (1020, 2019, ((59, 1), (76, 3), (79, 4))),
    40: (1025, 2027, ((51, 4), (68, 1), (94, 3))),
}

SINGLE_KEYS = ("bio", "ready", "thanks", "nothanks", "accept", "refusal", "macro")
LIST_KEYS = {"greet": 3, "gossip": 5, "dialog": 5}


def _names_from_text_table():
    """Prefer the names of the text table when it is there, so that the
    dialogue rows never disagree with what the game shows."""
    path = os.path.join(HERE, "..", "..", "assets", "data", "localStringData.json")
    names = dict(HERO_NAMES)
    try:
        import json
        with open(path, encoding="utf-8") as f:
            rows = {r["index"]: r for r in json.load(f)}
    except (OSError, ValueError, KeyError, TypeError):
        return names
    for hero in names:
        row = rows.get(10174 + hero)
        if row and all(isinstance(row.get(k), str) and row[k] for k in ("en", "kr", "jp")):
            names[hero] = (row["en"], row["kr"], row["jp"])
    return names


def load_lines():
    heroes = {}
    current = None
    paths = sorted(glob.glob(os.path.join(HERE, "hero_lines_*.txt")))
    for where, m, key, parts in read_entries(paths, r"\[(\d+)\]"):
        if m:
            current = heroes.setdefault(int(m.group(1)), {k: [] for k in LIST_KEYS})
            continue
        if current is None or len(parts) != 3 or not all(parts):
            raise ValueError("%s: expected 'key = en | ko | ja'" % where)
        if key in LIST_KEYS:
            current[key].append(parts)
        elif key in SINGLE_KEYS:
            if key in current:
                raise ValueError("%s: %s given twice" % (where, key))
            current[key] = parts
        else:
            raise ValueError("%s: unknown key %s" % (where, key))
    for hero in HERO_TABLE:
        lines = heroes.get(hero)
        if lines is None:
            raise ValueError("hero %d has no lines" % hero)
        for key, count in LIST_KEYS.items():
            if len(lines[key]) != count:
                raise ValueError("hero %d: %d %s lines, need %d" % (hero, len(lines[key]), key, count))
        for key in SINGLE_KEYS:
            if key not in lines:
                raise ValueError("hero %d: no %s line" % (hero, key))
    return heroes


def dialog_rows(lang):
    k = LANGS.index(lang)
    names = _names_from_text_table()
    lines = load_lines()
    rows = []
    for hero in sorted(HERO_TABLE):
        active, castle, _ = HERO_TABLE[hero]
        name = names[hero][k]
        h = lines[hero]

        def text(t):
            return t[k].replace("{name}", name)

        row = {"index": hero, "activeSkillIndex": active, "castleSkillIndex": castle,
               "name": name, "biography": text(h["bio"])}
        for i, t in enumerate(h["greet"], 1):
            row["greetings%02d" % i] = text(t)
        for i, t in enumerate(h["gossip"], 1):
            row["gossip%02d" % i] = text(t)
        for i, t in enumerate(h["dialog"], 1):
            row["dialog%02d" % i] = text(t)
        row["readyToTest"] = text(h["ready"])
        row["ThanksToBeer"] = text(h["thanks"])
        row["NoThanks"] = text(h["nothanks"])
        row["accept"] = text(h["accept"])
        row["refusal"] = text(h["refusal"])
        row["giveToMacro"] = text(h["macro"])
        rows.append(row)
    return rows


def question_rows(lang):
    from questions import QUESTIONS
    k = LANGS.index(lang)
    asked = {}
    for hero, (_, _, own) in HERO_TABLE.items():
        for q, a in own:
            asked.setdefault(q, []).append((hero, a))
    rows = []
    for index in range(1, 101):
        correct, question, answers = QUESTIONS[index]
        if index > 50:
            # ignored by the game for the heroes' own questions: keep the
            # first asking hero's answer
            correct = min(asked[index])[1]
        if len(answers) != 4:
            raise ValueError("question %d needs four answers" % index)
        row = {"index": index, "correctAnswer": correct, "question": question[k]}
        for i, a in enumerate(answers, 1):
            row["answer%02d" % i] = a[k]
        rows.append(row)
    return rows
