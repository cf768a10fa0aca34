"""Unit parameter rows and enemy formations.

Every class the game creates and that reads its stats gets a row here; the
castle, its walls, the blank targets and the phantom decoy do not read a row
of their own and have none.
"""

import random

# classid: (name, hp, att, matt, range, def, mdef, speed, critical, ratio, cost)
UNIT_ROWS = {
    # player classes
    1: ("soldier", 120, 14, 0, 1, 10, 5, 5, 5, 1, 40),
    2: ("archer", 90, 13, 0, 4, 5, 5, 5, 8, 1, 50),
    3: ("scout", 85, 15, 0, 4, 6, 6, 6, 10, 2, 80),
    4: ("thief", 80, 12, 0, 1, 4, 4, 8, 15, 2, 70),
    5: ("healer", 85, 6, 18, 1, 4, 12, 5, 3, 2, 90),
    6: ("warrior", 180, 20, 0, 1, 14, 6, 5, 8, 3, 120),
    7: ("sniper", 90, 26, 0, 6, 5, 5, 3, 20, 4, 160),
    8: ("sorcerer", 80, 0, 24, 4, 4, 16, 4, 5, 4, 170),
    9: ("knight", 230, 22, 0, 1, 24, 8, 4, 6, 4, 200),
    10: ("ninja", 110, 20, 0, 1, 8, 8, 8, 18, 4, 180),
    11: ("alchemist", 95, 14, 20, 3, 6, 12, 5, 5, 4, 190),
    12: ("templeKnight", 280, 28, 0, 1, 28, 14, 4, 8, 6, 300),
    13: ("cannoneer", 120, 34, 0, 6, 8, 4, 3, 10, 6, 300),
    14: ("necromancer", 110, 0, 28, 1, 6, 18, 4, 5, 5, 260),
    15: ("nightmare", 170, 30, 0, 3, 12, 12, 6, 10, 6, 320),
    16: ("assassin", 140, 30, 0, 1, 10, 8, 9, 25, 5, 280),
    17: ("cleric", 120, 8, 26, 1, 8, 18, 5, 4, 5, 260),
    18: ("paladin", 290, 28, 20, 1, 26, 20, 4, 8, 7, 380),
    19: ("meister", 160, 24, 0, 1, 14, 8, 5, 8, 6, 340),
    20: ("summoner", 110, 8, 34, 1, 6, 20, 4, 5, 7, 360),
    21: ("holyKnight", 320, 34, 22, 1, 30, 20, 5, 10, 8, 450),
    22: ("shadowKnight", 290, 38, 0, 1, 26, 16, 7, 15, 8, 450),
    23: ("priest", 140, 0, 34, 1, 10, 24, 4, 5, 8, 420),
    24: ("royalGuard", 420, 42, 0, 1, 34, 20, 6, 12, 9, 550),
    25: ("wizard", 150, 0, 44, 5, 10, 28, 4, 8, 10, 600),
    # monsters
    51: ("goblin", 90, 12, 0, 1, 4, 2, 6, 5, 1, 30),
    52: ("gremlin", 100, 14, 0, 1, 6, 4, 7, 8, 2, 40),
    53: ("bat", 70, 10, 0, 1, 2, 2, 8, 5, 1, 30),
    54: ("skeleton", 110, 14, 0, 1, 8, 2, 5, 5, 1, 35),
    55: ("bowSkeleton", 90, 14, 0, 4, 6, 2, 5, 8, 2, 50),
    56: ("armorSkeleton", 170, 16, 0, 1, 20, 4, 4, 5, 2, 60),
    57: ("beezMan", 100, 16, 0, 1, 6, 6, 7, 10, 2, 55),
    58: ("tentacles", 200, 18, 0, 1, 10, 10, 3, 5, 3, 70),
    59: ("zombie", 160, 14, 0, 1, 6, 0, 3, 3, 1, 35),
    60: ("battleMachine_red", 240, 26, 0, 1, 22, 6, 3, 5, 4, 120),
    61: ("lilith", 120, 0, 22, 4, 6, 16, 6, 8, 3, 100),
    62: ("harpy", 130, 18, 20, 1, 8, 10, 7, 8, 3, 90),
    63: ("devilMan", 160, 0, 26, 4, 10, 16, 6, 8, 4, 140),
    64: ("cyclops", 300, 0, 30, 3, 14, 14, 4, 8, 5, 180),
    65: ("medusa", 170, 22, 0, 1, 10, 12, 5, 8, 4, 130),
    66: ("warLion", 240, 28, 0, 1, 14, 8, 6, 12, 4, 140),
    67: ("warWolf", 200, 26, 0, 1, 10, 8, 8, 15, 4, 140),
    68: ("snowMan", 260, 20, 26, 1, 12, 18, 4, 5, 4, 150),
    69: ("bombMan", 180, 34, 0, 5, 8, 8, 4, 10, 5, 190),
    70: ("bodach", 220, 24, 0, 1, 16, 10, 5, 8, 3, 100),
    71: ("gargoyle", 210, 22, 0, 1, 22, 10, 6, 8, 3, 110),
    72: ("hurricano", 220, 0, 34, 4, 10, 22, 5, 8, 5, 220),
    73: ("vampire", 230, 28, 18, 1, 14, 20, 7, 12, 5, 210),
    74: ("druid", 200, 0, 32, 4, 10, 24, 5, 6, 5, 210),
    75: ("scolpion", 220, 28, 0, 1, 20, 8, 5, 15, 3, 110),
    76: ("kentauros", 260, 32, 0, 1, 16, 10, 7, 12, 5, 220),
    77: ("manticore", 300, 34, 26, 1, 18, 14, 6, 12, 6, 260),
    78: ("volcano", 380, 30, 34, 1, 24, 20, 3, 6, 6, 280),
    79: ("gladiator", 340, 40, 0, 1, 24, 12, 6, 18, 6, 280),
    80: ("gigantes", 480, 44, 30, 1, 26, 14, 3, 10, 7, 320),
    81: ("salamander", 320, 0, 40, 4, 18, 26, 5, 8, 7, 330),
    82: ("cockatrice", 300, 28, 36, 3, 16, 22, 6, 10, 7, 320),
    83: ("behemoth", 600, 50, 40, 1, 30, 20, 3, 12, 8, 420),
    84: ("chimera", 480, 0, 46, 4, 24, 30, 5, 10, 8, 420),
    85: ("redDragon", 560, 0, 50, 4, 26, 30, 5, 10, 9, 480),
    86: ("earthDragon", 620, 0, 54, 4, 32, 28, 4, 10, 10, 520),
    87: ("spider", 90, 14, 0, 1, 4, 4, 7, 8, 1, 30),
    88: ("turtle", 200, 12, 0, 1, 26, 10, 2, 3, 2, 45),
    # giant bosses: their hit points are not capped, so they start far higher
    89: ("giantSpider", 3000, 48, 0, 1, 24, 20, 5, 10, 8, 600),
    90: ("giantTurtle", 4500, 44, 0, 1, 40, 30, 2, 5, 8, 600),
    91: ("giantScolpion", 3600, 56, 0, 1, 30, 20, 4, 15, 9, 700),
    92: ("giantRedDragon", 5000, 0, 64, 5, 34, 34, 4, 10, 10, 900),
    93: ("giantMeteorDragon", 6000, 0, 70, 5, 38, 38, 4, 10, 10, 1000),
    # units made in battle
    101: ("battleMachine", 260, 30, 0, 1, 22, 10, 4, 8, 5, 0),
    102: ("castleMachine", 400, 46, 0, 1, 30, 16, 4, 10, 6, 0),
    # a turret falls to any hit; what counts is its reach and rate of fire
    201: ("turret", 50, 26, 0, 5, 0, 0, 6, 10, 4, 0),
    # the hero-ability caster is always level 100: att 97, matt 157
    501: ("heroUnit", 1000, 50, 110, 1, 0, 0, 5, 0, 6, 0),
}

MEMBERS = ("classid", "hp", "att", "matt", "range", "def", "mdef", "move",
           "speed", "critical", "ratio", "cost", "name")


def unit_param_rows():
    rows = []
    for cid in sorted(UNIT_ROWS):
        name, hp, att, matt, rng, df, mdf, spd, cri, ratio, cost = UNIT_ROWS[cid]
        rows.append({"classid": cid, "hp": hp, "att": att, "matt": matt,
                     "range": rng, "def": df, "mdef": mdf, "move": 0,
                     "speed": spd, "critical": cri, "ratio": ratio,
                     "cost": cost, "name": name})
    return rows


# ---------------------------------------------------------------------------
# Formations

STEPS = list(range(0, 301, 10))

# Rival nations unlock classes by the same building rules as the player; the
# step from which a class is fielded follows the usual unlock order.
NATION_FROM = {1: 0, 2: 0, 4: 10, 5: 20, 3: 20, 6: 40, 10: 40, 7: 50,
               8: 60, 9: 70, 11: 70, 16: 90, 17: 100, 14: 100, 12: 120,
               13: 130, 15: 140, 18: 150, 20: 160, 19: 180, 21: 190,
               22: 200, 23: 210, 24: 240, 25: 250}
NATION_FRONT = {1, 4, 6, 9, 10, 12, 16, 18, 19, 21, 22, 24}
NATION_BACK = {2, 3, 7, 8, 11, 13, 15, 25}
NATION_SUPPORT = {5, 14, 17, 20, 23}

# Monster kinds follow the neutral towers' progression (lilith, devil man,
# cyclops, bomb man, hurricano, druid) and then the heavier beasts.
MONSTER_FROM = {51: 0, 53: 0, 54: 0, 87: 0, 55: 0, 59: 10, 52: 10, 61: 10,
                57: 20, 56: 20, 88: 20, 58: 30, 70: 30, 75: 40, 62: 40,
                71: 50, 63: 50, 65: 60, 60: 60, 67: 70, 66: 70, 64: 80,
                68: 90, 69: 100, 73: 100, 72: 110, 76: 120, 74: 130,
                77: 140, 79: 160, 78: 170, 82: 180, 80: 190, 81: 200,
                83: 220, 84: 240, 85: 260, 86: 280}
MONSTER_RANGED = {55, 61, 63, 64, 69, 72, 74, 81, 82, 84, 85, 86}
# monsters stay in the mix for this many steps after a newer kind appears
MONSTER_WINDOW = 130

CELLS_FRONT = [(0, 1), (0, 0), (0, 2)]
CELLS_MID = [(1, 1), (1, 0), (1, 2)]
CELLS_BACK = [(2, 1), (2, 0), (2, 2)]


def _ratio(cid):
    return UNIT_ROWS[cid][9]


def _target_strength(step, n):
    """Summed grade the formation aims at: grows steadily with the step; the
    first formation of a step is the light one, since it also sets the rival
    castles' war threshold."""
    base = 4.0 + step * 0.21
    return base * (0.7 if n == 0 else 0.95 + 0.15 * (n % 3))


def _units_per_formation(step, n, pool):
    mean_ratio = sum(_ratio(c) for c in pool) / len(pool)
    # the light formation keeps at least one tile free: with as many units, a
    # lower grade is dearer for a high-level nation, not cheaper
    most = 8 if n == 0 else 9
    return max(2, min(most, round(_target_strength(step, n) / mean_ratio)))


def _formations_per_step(step):
    return 3 if step < 100 else (4 if step < 200 else 5)


def _place(front, back, support):
    """Melee in the front column, shooters behind, healers and casters last."""
    cells = {}
    free_front = list(CELLS_FRONT)
    free_mid = list(CELLS_MID)
    free_back = list(CELLS_BACK)

    def take(*lists):
        for lst in lists:
            if lst:
                return lst.pop(0)
        return None

    for cid in front:
        cell = take(free_front, free_mid, free_back)
        cells[cell] = cid
    for cid in back:
        cell = take(free_back, free_mid, free_front)
        cells[cell] = cid
    for cid in support:
        cell = take(free_mid, free_back, free_front)
        cells[cell] = cid
    return [{"x": x, "y": y, "classID": cid}
            for (x, y), cid in sorted(cells.items())]


def _pick(rng, pool, k, newest_bias):
    """k classes from pool, drawn with a lean toward the newest ones."""
    if not pool or k <= 0:
        return []
    ordered = sorted(pool, key=lambda c: pool[c])
    weights = [1.0 + newest_bias * i for i in range(len(ordered))]
    return [rng.choices(ordered, weights)[0] for _ in range(k)]


def _nation_formation(rng, step, n):
    avail = {c: f for c, f in NATION_FROM.items() if f <= step}
    count = _units_per_formation(step, n, avail)
    front = {c: f for c, f in avail.items() if c in NATION_FRONT}
    back = {c: f for c, f in avail.items() if c in NATION_BACK}
    support = {c: f for c, f in avail.items() if c in NATION_SUPPORT}
    if step == 0:
        nf = (count + 1) // 2
        return _place([1] * nf, [2] * (count - nf), [])
    n_support = 1 if support and count >= 4 else 0
    n_back = max(1, (count - n_support) * 2 // 5)
    n_front = count - n_support - n_back
    bias = (0.6 if n == 0 else 1.5) * (1 + step / 100) ** 2
    # a rival that has not built a class yet still fields it at level 1, so
    # soldiers and archers carry the early steps
    basic = max(0.0, 0.75 - step / 80)
    front_units = [1 if rng.random() < basic else c
                   for c in _pick(rng, front, n_front, bias)]
    back_units = [2 if rng.random() < basic else c
                  for c in _pick(rng, back, n_back, bias)]
    return _place(front_units, back_units, _pick(rng, support, n_support, bias))


def _monster_formation(rng, step, n):
    avail = {c: f for c, f in MONSTER_FROM.items() if f <= step}
    newest = max(avail.values())
    pool = {c: f for c, f in avail.items() if f >= newest - MONSTER_WINDOW}
    count = _units_per_formation(step, n, pool)
    melee = {c: f for c, f in pool.items() if c not in MONSTER_RANGED}
    ranged = {c: f for c, f in pool.items() if c in MONSTER_RANGED}
    n_ranged = max(1, count // 3) if ranged else 0
    bias = (0.8 if n == 0 else 2.0) * (1 + step / 100) ** 2
    return _place(_pick(rng, melee, count - n_ranged, bias),
                  _pick(rng, ranged, n_ranged, bias), [])


def _strength(formations):
    return sum(sum(_ratio(u["classID"]) for u in f) for f in formations) / len(formations)


def _build_set(base_index, make, price, seed):
    rows = []
    last = 0.0
    for step in STEPS:
        for attempt in range(1000):
            rng = random.Random(seed * 100003 + step * 101 + attempt)
            forms = [make(rng, step, n) for n in range(_formations_per_step(step))]
            # the first formation stays the cheapest of its step at any level,
            # since it also sets the rival castles' war threshold
            cheapest = all(price(forms[0], level) <= price(f, level)
                           for f in forms[1:] for level in CHECK_LEVELS)
            if _strength(forms) >= last and cheapest:
                break
        else:
            raise RuntimeError("no growing formation set at step %d" % step)
        last = _strength(forms)
        for n, form in enumerate(forms):
            rows.append({"index": base_index + step * 10 + n, "genLevel": step,
                         "formDataList": form})
    return rows


CHECK_LEVELS = (1, 30, 100, 300)


def nation_price(form, level):
    """Ether a rival nation pays for a formation when its classes are at level."""
    total = 0
    for u in form:
        r = min(_ratio(u["classID"]), 10)
        total += int(r * (level * 0.45 + 38.0) + (10 - r) * 0.6 * level)
    return total


def monster_price(form, level):
    return sum(_ratio(u["classID"]) * int(level * 2.25 + 35.0) for u in form)


def stage_rows():
    return (_build_set(0, _nation_formation, nation_price, 1)
            + _build_set(5000, _monster_formation, monster_price, 2))
