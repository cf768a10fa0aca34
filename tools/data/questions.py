"""Reads questions.txt: question id -> (correct answer, question, answers)."""

import os

from blockfile import read_entries

HERE = os.path.dirname(os.path.abspath(__file__))


def _load():
    out = {}
    current = None
    paths = [os.path.join(HERE, "questions.txt")]
    for where, m, key, parts in read_entries(paths, r"\[(\d+)\](?: ([1-4]))?"):
        if m:
            index = int(m.group(1))
            current = [int(m.group(2) or 0), None, []]
            out[index] = current
            continue
        if current is None or len(parts) != 3 or not all(parts) or key not in ("q", "a"):
            raise ValueError("%s: expected 'q|a = en | ko | ja'" % where)
        if key == "q":
            current[1] = parts
        else:
            current[2].append(parts)
    for index in range(1, 101):
        if index not in out or out[index][1] is None or len(out[index][2]) != 4:
            raise ValueError("question %d is incomplete" % index)
        if index <= 50 and not 1 <= out[index][0] <= 4:
            raise ValueError("general question %d needs its right answer" % index)
    return {k: tuple(v) for k, v in out.items()}


QUESTIONS = _load()
