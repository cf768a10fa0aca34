#!/usr/bin/env python3
"""Writes the game's data files (all but the text table) from the tables in
this folder: assets/data/unit_param.json, assets/data/StageInfoData.json and
assets/localization/{en,ko,ja}/hero_dialog.json and hero_question.json.

Run from anywhere: python3 tools/data/gen_data.py
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import units  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


def write_rows(path, rows):
    """One row per line keeps diffs of the data readable."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    lines = [json.dumps(r, ensure_ascii=False, separators=(", ", ": ")) for r in rows]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("[\n" + ",\n".join(lines) + "\n]\n")
    print("wrote %s (%d rows)" % (os.path.relpath(path, ROOT), len(rows)))


def main():
    write_rows(os.path.join(ASSETS, "data", "unit_param.json"), units.unit_param_rows())
    write_rows(os.path.join(ASSETS, "data", "StageInfoData.json"), units.stage_rows())
    try:
        import heroes
    except ImportError:
        return
    for lang in heroes.LANGS:
        folder = os.path.join(ASSETS, "localization", lang)
        write_rows(os.path.join(folder, "hero_dialog.json"), heroes.dialog_rows(lang))
        write_rows(os.path.join(folder, "hero_question.json"), heroes.question_rows(lang))


if __name__ == "__main__":
    main()
