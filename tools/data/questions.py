"""Reads questions.txt: question id -> (correct answer, question, answers)."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))


def _load():
    out = {}
    current = None
    with open(os.path.join(HERE, "questions.txt"), encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = re.fullmatch(r"\[(\d+)\](?: ([1-4]))?", line)
            if m:
                index = int(m.group(1))
                current = [int(m.group(2) or 0), None, []]
                out[index] = current
                continue
            key, _, value = line.partition(" = ")
            parts = tuple(p.strip() for p in value.split(" | "))
            if current is None or len(parts) != 3 or not all(parts) or key not in ("q", "a"):
                raise ValueError("questions.txt:%d: expected 'q|a = en | ko | ja'" % number)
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
