"""Hero dialogue and question rows for the three languages.

The hero lines live in hero_lines_*.txt ("key = English | Korean | Japanese",
one "[id]" block per hero); the questions are below. Each hero's own three
questions (51..100) are shared with other heroes who give other answers, so
they are phrased about the hero who asks, and the hero's lines hint at his
own answers.
"""

import glob
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
LANGS = ("en", "ko", "ja")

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

# Hero names, equal to the text table's names (ids 10175..10214).
NAMES = {
    1: ("Seraphine", "세라핀", "セラフィーヌ"),
    2: ("Voltan", "볼탄", "ヴォルタン"),
    3: ("Fenn", "펜", "フェン"),
    4: ("Mordrek", "모르드렉", "モルドレク"),
    5: ("Gorman", "고먼", "ゴーマン"),
    6: ("Grenda", "그렌다", "グレンダ"),
    7: ("Ludo", "루도", "ルド"),
    8: ("Isolde", "이졸데", "イゾルデ"),
    9: ("Hilda", "힐다", "ヒルダ"),
    10: ("Bram", "브램", "ブラム"),
    11: ("Corin", "코린", "コリン"),
    12: ("Lilo", "릴로", "リロ"),
    13: ("Agnes", "아그네스", "アグネス"),
    14: ("Kit", "키트", "キット"),
    15: ("Orla", "오를라", "オルラ"),
    16: ("Sigrun", "시그룬", "シグルーン"),
    17: ("Aldous", "올더스", "オルダス"),
    18: ("Rook", "룩", "ルーク"),
    19: ("Mira", "미라", "ミラ"),
    20: ("Malachar", "말라카르", "マラカール"),
    21: ("Tobin", "토빈", "トビン"),
    22: ("Cedric", "세드릭", "セドリック"),
    23: ("Jin", "진", "ジン"),
    24: ("Dagna", "다그나", "ダグナ"),
    25: ("Rico", "리코", "リコ"),
    26: ("Nix", "닉스", "ニクス"),
    27: ("Ash", "애시", "アッシュ"),
    28: ("Elowen", "엘로웬", "エロウェン"),
    29: ("Vesper", "베스퍼", "ヴェスパー"),
    30: ("Ignatius", "이그나티우스", "イグナティウス"),
    31: ("Celestine", "셀레스틴", "セレスティーヌ"),
    32: ("Garrick", "개릭", "ギャリック"),
    33: ("Frida", "프리다", "フリーダ"),
    34: ("Hektor", "헥토르", "ヘクトル"),
    35: ("Rosalind", "로잘린드", "ロザリンド"),
    36: ("Darius", "다리우스", "ダリウス"),
    37: ("Ulf", "울프", "ウルフ"),
    38: ("Roland", "롤랑", "ローラン"),
    39: ("Nerissa", "네리사", "ネリッサ"),
    40: ("Oswin", "오즈윈", "オズウィン"),
}

SINGLE_KEYS = ("bio", "ready", "thanks", "nothanks", "accept", "refusal", "macro")
LIST_KEYS = {"greet": 3, "gossip": 5, "dialog": 5}


def _names_from_text_table():
    """Prefer the names of the text table when it is there, so that the
    dialogue rows never disagree with what the game shows."""
    path = os.path.join(HERE, "..", "..", "assets", "data", "localStringData.json")
    names = dict(NAMES)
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
    for path in sorted(glob.glob(os.path.join(HERE, "hero_lines_*.txt"))):
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.strip()
                if not line or line.startswith("#"):
                    continue
                m = re.fullmatch(r"\[(\d+)\]", line)
                if m:
                    current = heroes.setdefault(int(m.group(1)), {k: [] for k in LIST_KEYS})
                    continue
                key, _, value = line.partition(" = ")
                parts = [p.strip() for p in value.split(" | ")]
                where = "%s:%d" % (os.path.basename(path), number)
                if current is None or len(parts) != 3 or not all(parts):
                    raise ValueError("%s: expected 'key = en | ko | ja'" % where)
                if key in LIST_KEYS:
                    current[key].append(tuple(parts))
                elif key in SINGLE_KEYS:
                    if key in current:
                        raise ValueError("%s: %s given twice" % (where, key))
                    current[key] = tuple(parts)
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
