"""Game-rule texts: macro names, unlock conditions, heroes and their
abilities, help pages, unit and monster names and skills, castle names.
Every entry is (en, kr, jp).
"""

from names import CASTLE_NAMES, CLASS_NAMES, HERO_NAMES, MONSTER_NAMES
from strings_ui import DEFENCE_BUILDING, ETHER_BUILDING, LINE_BUILDINGS, LINE_NAMES, MARKET

PCT = "％"  # full-width in CJK texts: an ASCII percent sign is kept for formats only


# ---------------------------------------------------------------------------
# Battle-macro names, in the order of the macro code list (text 10045 + position)
# ---------------------------------------------------------------------------

_STATS = [
    # (stat en, stat kr subject, stat jp subject, low word, high word)
    ("HP", "HP가", "HPが", "Lowest HP", "Highest HP", "낮은", "높은", "低い", "高い"),
    ("Max HP", "최대 HP가", "最大HPが", "Lowest Max HP", "Highest Max HP", "낮은", "높은", "低い", "高い"),
    ("ATK", "공격력이", "攻撃力が", "Lowest ATK", "Highest ATK", "낮은", "높은", "低い", "高い"),
    ("DEF", "방어력이", "防御力が", "Lowest DEF", "Highest DEF", "낮은", "높은", "低い", "高い"),
    ("M.ATK", "마법 공격력이", "魔法攻撃力が", "Lowest M.ATK", "Highest M.ATK", "낮은", "높은", "低い", "高い"),
    ("M.DEF", "마법 방어력이", "魔法防御力が", "Lowest M.DEF", "Highest M.DEF", "낮은", "높은", "低い", "高い"),
    ("speed", "속도가", "素早さが", "Slowest", "Fastest", "느린", "빠른", "低い", "高い"),
]


def _stat_macros(side_en, side_kr, side_jp):
    out = []
    for _, kr_subj, jp_subj, low_en, high_en, low_kr, high_kr, low_jp, high_jp in _STATS:
        if low_en in ("Slowest",):
            out.append(("%s %s" % (low_en, side_en), "가장 %s %s" % (low_kr, side_kr), "最も遅い%s" % side_jp))
            out.append(("%s %s" % (high_en, side_en), "가장 %s %s" % (high_kr, side_kr), "最も速い%s" % side_jp))
        else:
            out.append(("%s %s" % (low_en, side_en), "%s 가장 %s %s" % (kr_subj, low_kr, side_kr),
                        "%s最も%s%s" % (jp_subj, low_jp, side_jp)))
            out.append(("%s %s" % (high_en, side_en), "%s 가장 %s %s" % (kr_subj, high_kr, side_kr),
                        "%s最も%s%s" % (jp_subj, high_jp, side_jp)))
    out.append(("Longest-range %s" % side_en, "사거리가 가장 긴 %s" % side_kr, "射程が最も長い%s" % side_jp))
    return out


def _trait_macros(enemy):
    if enemy:
        en = ["Enemy summoner", "Enemy healer", "Enemy caster", "Enemy reviver", "Enemy buffer",
              "Enemy debuffer", "Enemy instant killer", "Enemy area attacker", "Magic-immune enemy",
              "Enemy charmer"]
        side_kr, side_jp = "적", "敵"
    else:
        en = ["Allied summoner", "Allied healer", "Allied caster", "Allied reviver", "Allied buffer",
              "Allied debuffer", "Allied instant killer", "Allied area attacker", "Magic-immune ally",
              "Allied charmer"]
        side_kr, side_jp = "아군", "味方"
    kr = ["소환하는", "치유하는", "마법을 쓰는", "부활시키는", "버프를 거는", "디버프를 거는",
          "즉사기를 쓰는", "광역 공격하는", "마법 면역인", "매혹하는"]
    jp = ["召喚する", "回復する", "魔法を使う", "蘇生する", "バフを使う", "デバフを使う",
          "即死技を使う", "全体攻撃する", "魔法無効の", "魅了する"]
    return [(en[i], "%s %s" % (kr[i], side_kr), "%s%s" % (jp[i], side_jp)) for i in range(10)]


def macro_names():
    names = [("(Empty)", "(비어 있음)", "（空き）")]
    names += [
        ("Random enemy", "무작위 적", "ランダムな敵"),
        ("Nearest enemy", "가장 가까운 적", "最も近い敵"),
        ("Farthest enemy", "가장 먼 적", "最も遠い敵"),
        ("Self", "자신", "自分"),
        ("Random ally", "무작위 아군", "ランダムな味方"),
        ("Nearest ally", "가장 가까운 아군", "最も近い味方"),
        ("Farthest ally", "가장 먼 아군", "最も遠い味方"),
    ]
    names += _stat_macros("enemy", "적", "敵")
    names += _stat_macros("ally", "아군", "味方")
    names += _trait_macros(True)
    names += _trait_macros(False)
    names.append(("Giant enemy boss", "적 거대 보스", "敵の巨大ボス"))
    for p in range(90, 0, -10):
        names.append(("Enemy HP %d percent or less" % p, "HP %d%s 이하인 적" % (p, PCT), "HP%d%s以下の敵" % (p, PCT)))
    for p in range(90, 0, -10):
        names.append(("Ally HP %d percent or less" % p, "HP %d%s 이하인 아군" % (p, PCT), "HP%d%s以下の味方" % (p, PCT)))
    for p in range(90, 0, -10):
        names.append(("Own HP %d percent or less" % p, "자신 (HP %d%s 이하)" % (p, PCT), "自分（HP%d%s以下）" % (p, PCT)))
    for e in range(9000, 0, -1000):
        names.append(("Self (ether %d+)" % e, "자신 (에테르 %d 이상)" % e, "自分（エーテル%d以上）" % e))
    names.append(("Self (any ether)", "자신 (에테르 1 이상)", "自分（エーテル1以上）"))
    names += [
        ("Fallen ally", "쓰러진 아군", "倒れた味方"),
        ("Fallen enemy", "쓰러진 적", "倒れた敵"),
        ("Debuffed ally", "상태 이상인 아군", "状態異常の味方"),
        ("Debuffed enemy", "상태 이상인 적", "状態異常の敵"),
        ("Hidden enemy", "은신한 적", "隠れている敵"),
        ("Last attacker", "나를 공격한 적", "自分を攻撃した敵"),
        ("Attack", "공격", "攻撃"),
        ("Retreat", "후퇴", "後退"),
        ("Approach", "접근", "接近"),
        ("Hold", "대기", "待機"),
    ]
    assert len(names) == 106, len(names)
    return {10045 + i: n for i, n in enumerate(names)}


# ---------------------------------------------------------------------------
# Unlock conditions of the locked-class notice (10152..10174)
# ---------------------------------------------------------------------------

UNLOCKS = [
    (10152, [(1, 6), (2, 6)]),
    (10153, [(1, 10), (2, 8), (4, 8)]),
    (10154, [(2, 15)]),
    (10155, [(2, 20), (3, 10)]),
    (10156, [(1, 25)]),
    (10157, [(5, 13)]),
    (10158, [(1, 35), (6, 15)]),
    (10159, [(4, 10), (3, 8)]),
    (10160, [(5, 25)]),
    (10161, [(1, 50), (6, 20), (9, 15), (5, 20)]),
    (10162, [(2, 50), (3, 30), (7, 25)]),
    (10163, [(8, 25)]),
    (10164, [(9, 30), (14, 15)]),
    (10165, [(4, 30), (3, 10), (10, 10)]),
    (10166, [(5, 35), (11, 10)]),
    (10167, [(12, 20), (17, 35)]),
    (10168, [(2, 50), (3, 35), (7, 20), (13, 30)]),
    (10169, [(8, 35), (11, 15)]),
    (10170, [(18, 30), (17, 30)]),
    (10171, [(15, 40)]),
    (10172, [(5, 50), (11, 25), (17, 15)]),
    (10173, [(1, 80), (6, 30), (9, 30), (12, 30), (15, 30), (18, 30), (22, 15), (21, 15)]),
    (10174, [(5, 80), (8, 40), (11, 30), (17, 20), (14, 20), (20, 20), (23, 10)]),
]


def unlock_texts():
    t = {}
    for tid, reqs in UNLOCKS:
        en = ["%s Lv %d+" % (CLASS_NAMES[c][0], lv) for c, lv in reqs]
        kr = ["%s Lv %d 이상" % (CLASS_NAMES[c][1], lv) for c, lv in reqs]
        jp = ["%sLv%d以上" % (CLASS_NAMES[c][2], lv) for c, lv in reqs]
        en_list = en[0] if len(en) == 1 else ", ".join(en[:-1]) + " and " + en[-1]
        t[tid] = ("Unlock: " + en_list, "해금 조건: " + ", ".join(kr), "解放条件：" + "、".join(jp))
    t[10151] = ("%s is still locked.\n", "%s 클래스는 아직 잠겨 있습니다.\n", "%sはまだ解放されていません。\n")
    return t


# ---------------------------------------------------------------------------
# Hero abilities
# ---------------------------------------------------------------------------

BATTLE_ABILITIES = {
    # k: (name, explanation)
    1: (("Meteor", "메테오", "メテオ"),
        ("A meteor strikes every visible enemy and sets the ground ablaze. It also damages the castle.",
         "보이는 모든 적에게 운석을 떨어뜨리고 땅을 불태웁니다. 성에도 피해를 줍니다.",
         "見えている敵全体に隕石を落とし、大地を焼く。城にもダメージを与える。")),
    2: (("Prominence", "프로미넌스", "プロミネンス"),
        ("Fire rains down on every visible enemy.",
         "보이는 모든 적에게 불의 비를 내립니다.",
         "見えている敵全体に炎の雨を降らせる。")),
    3: (("Earthquake", "어스퀘이크", "アースクエイク"),
        ("Rocks fall on every visible enemy.",
         "보이는 모든 적에게 바위를 떨어뜨립니다.",
         "見えている敵全体に岩を降らせる。")),
    4: (("Freeze", "빙결", "フリーズ"),
        ("Freezes every visible enemy that is not immune to magic.",
         "마법 면역이 아닌, 보이는 모든 적을 얼립니다.",
         "魔法無効の敵を除き、見えている敵全体を凍らせる。")),
    5: (("Lightning", "라이트닝", "ライトニング"),
        ("Lightning strikes every visible enemy and may stun them.",
         "보이는 모든 적에게 번개를 내리치며, 기절시킬 수도 있습니다.",
         "見えている敵全体に雷を落とす。気絶させることもある。")),
    6: (("Shield", "보호막", "シールド"),
        ("For a short time, no ally takes any damage.",
         "잠시 동안 모든 아군이 피해를 받지 않습니다.",
         "しばらくの間、味方全員がダメージを受けなくなる。")),
    7: (("Free Cost", "코스트 무료", "コストフリー"),
        ("For 30 seconds, deploying units and using skills costs no ether.",
         "30초 동안 유닛 출전과 스킬 사용에 에테르가 들지 않습니다.",
         "30秒間、ユニットの出撃とスキルの使用にエーテルを消費しない。")),
    8: (("Shock", "쇼크", "ショック"),
        ("Stuns about half of the visible enemies.",
         "보이는 적의 절반가량을 기절시킵니다.",
         "見えている敵の約半数を気絶させる。")),
    9: (("Grand Shock", "그랜드 쇼크", "グランドショック"),
        ("Stuns every visible enemy.",
         "보이는 모든 적을 기절시킵니다.",
         "見えている敵全体を気絶させる。")),
    10: (("Charm", "매혹", "チャーム"),
         ("Tries to charm every visible enemy over to your side.",
          "보이는 모든 적을 매혹해 아군으로 끌어들이려 합니다.",
          "見えている敵全体を魅了し、味方に引き込もうとする。")),
    11: (("Disarm", "무장 해제", "武装解除"),
         ("About half of the visible enemies cannot attack for a while.",
          "보이는 적의 절반가량이 한동안 공격할 수 없게 됩니다.",
          "見えている敵の約半数が、しばらく攻撃できなくなる。")),
    12: (("Mass Disarm", "전체 무장 해제", "全体武装解除"),
         ("No visible enemy can attack for a while.",
          "보이는 모든 적이 한동안 공격할 수 없게 됩니다.",
          "見えている敵全体が、しばらく攻撃できなくなる。")),
    13: (("Bind", "속박", "バインド"),
         ("About half of the visible enemies cannot move for a while.",
          "보이는 적의 절반가량이 한동안 움직일 수 없게 됩니다.",
          "見えている敵の約半数が、しばらく動けなくなる。")),
    14: (("Mass Bind", "전체 속박", "全体バインド"),
         ("No visible enemy can move for a while.",
          "보이는 모든 적이 한동안 움직일 수 없게 됩니다.",
          "見えている敵全体が、しばらく動けなくなる。")),
    15: (("Attack Up", "공격력 강화", "攻撃力アップ"),
         ("For a while, every ally deals double damage.",
          "한동안 모든 아군이 2배의 피해를 줍니다.",
          "しばらくの間、味方全員の与えるダメージが2倍になる。")),
    16: (("Defence Up", "방어력 강화", "防御力アップ"),
         ("For a while, every ally's defence rises sharply.",
          "한동안 모든 아군의 방어력이 크게 오릅니다.",
          "しばらくの間、味方全員の防御力が大きく上がる。")),
    17: (("Speed Up", "속도 강화", "スピードアップ"),
         ("For a while, every ally moves and acts faster.",
          "한동안 모든 아군의 속도가 빨라집니다.",
          "しばらくの間、味方全員の素早さが上がる。")),
    18: (("Critical Up", "치명타 강화", "クリティカルアップ"),
         ("For a while, every ally's critical hit chance rises by 20 percent.",
          "한동안 모든 아군의 치명타 확률이 20" + PCT + " 오릅니다.",
          "しばらくの間、味方全員のクリティカル率が20" + PCT + "上がる。")),
    19: (("Full Heal", "완전 회복", "完全回復"),
         ("Fully restores the HP of every ally.",
          "모든 아군의 HP를 완전히 회복합니다.",
          "味方全員のHPを全回復する。")),
    20: (("Rebirth", "부활", "リバース"),
         ("Brings every fallen ally back with full HP.",
          "쓰러진 모든 아군을 HP가 가득 찬 상태로 되살립니다.",
          "倒れた味方全員を、HP全快の状態で蘇生する。")),
    21: (("Cannon Barrage", "일제 포격", "一斉砲撃"),
         ("Shells rain down on the enemy castle walls. Only usable when attacking.",
          "적의 성벽에 포탄을 퍼붓습니다. 공격할 때만 사용할 수 있습니다.",
          "敵の城壁に砲弾の雨を降らせる。攻撃時のみ使用できる。")),
    22: (("Instant Death", "즉사", "即死"),
         ("Each visible enemy has a one-in-five chance to die at once. Giant bosses are immune.",
          "보이는 적마다 20" + PCT + " 확률로 즉사시킵니다. 거대 보스에게는 통하지 않습니다.",
          "見えている敵それぞれを2割の確率で即死させる。巨大ボスには効かない。")),
    23: (("Ether Void", "에테르 소멸", "エーテル消滅"),
         ("The enemy loses half of its ether.",
          "적의 에테르를 절반으로 줄입니다.",
          "敵のエーテルを半分にする。")),
    24: (("Ether x3", "에테르 3배", "エーテル3倍"),
         ("For 30 seconds, the ether you gain is tripled.",
          "30초 동안 얻는 에테르가 3배가 됩니다.",
          "30秒間、獲得するエーテルが3倍になる。")),
    25: (("Ether x5", "에테르 5배", "エーテル5倍"),
         ("For 30 seconds, the ether you gain is multiplied by five.",
          "30초 동안 얻는 에테르가 5배가 됩니다.",
          "30秒間、獲得するエーテルが5倍になる。")),
    26: (("Ignore Defence", "방어 무시", "防御無視"),
         ("For a while, the skills of your %s units ignore enemy defence." % CLASS_NAMES[25][0],
          "한동안 아군 %s의 스킬이 적의 방어력을 무시합니다." % CLASS_NAMES[25][1],
          "しばらくの間、味方の%sのスキルが敵の防御力を無視する。" % CLASS_NAMES[25][2])),
    27: (("Wall Breaker", "성벽 파괴", "城壁破り"),
         ("For a while, your units hit the castle walls with full force.",
          "한동안 아군이 성벽에 온전한 피해를 줍니다.",
          "しばらくの間、味方が城壁に全力でダメージを与える。")),
}


def _plus(base, n):
    return tuple("%s +%d" % (b, n) for b in base)


CASTLE_ABILITY_NAMES = {
    1: _plus(MARKET, 1), 2: _plus(MARKET, 2), 3: _plus(MARKET, 3),
    4: _plus(DEFENCE_BUILDING, 1), 5: _plus(DEFENCE_BUILDING, 2), 6: _plus(DEFENCE_BUILDING, 3),
    7: _plus(ETHER_BUILDING, 1), 8: _plus(ETHER_BUILDING, 2), 9: _plus(ETHER_BUILDING, 3),
    10: _plus(LINE_NAMES["attack"], 1), 11: _plus(LINE_NAMES["attack"], 2), 12: _plus(LINE_NAMES["attack"], 3),
    13: _plus(LINE_NAMES["range"], 1), 14: _plus(LINE_NAMES["range"], 2), 15: _plus(LINE_NAMES["range"], 3),
    16: _plus(LINE_NAMES["dex"], 1), 17: _plus(LINE_NAMES["dex"], 2), 18: _plus(LINE_NAMES["dex"], 3),
    19: _plus(LINE_NAMES["magic"], 1), 20: _plus(LINE_NAMES["magic"], 2), 21: _plus(LINE_NAMES["magic"], 3),
    22: ("Fast Transport", "신속 수송", "高速輸送"),
    23: ("AP Saver I", "행동력 절약 I", "行動力節約 I"),
    24: ("AP Saver II", "행동력 절약 II", "行動力節約 II"),
    25: ("AP Saver III", "행동력 절약 III", "行動力節約 III"),
    26: ("Build Master", "건설의 달인", "建築の達人"),
    27: ("Exchange Master", "교환의 달인", "交換の達人"),
}


def hero_texts():
    t = {}
    for hero, name in HERO_NAMES.items():
        t[10174 + hero] = name
    for k, (name, explain) in BATTLE_ABILITIES.items():
        t[10214 + k] = name
        t[10268 + k] = explain
    for k, name in CASTLE_ABILITY_NAMES.items():
        t[10241 + k] = name
    t[10296] = (
        "%s Boost: every %s in this castle gains Lv +%d.",
        "%s 강화: 이 성에 있는 모든 %s의 레벨이 %d 올라갑니다.",
        "%s強化：この城にあるすべての%sのレベルが%d上がります。",
    )
    line_units = {
        "attack": ("attack-line", "공격 계열", "攻撃系"),
        "range": ("range-line", "사격 계열", "射撃系"),
        "dex": ("dex-line", "민첩 계열", "敏捷系"),
        "magic": ("magic-line", "마법 계열", "魔法系"),
    }
    for tid, line in ((10300, "attack"), (10301, "range"), (10302, "dex"), (10303, "magic")):
        b, u = LINE_BUILDINGS[line], line_units[line]
        t[tid] = (
            "Every %s in this castle gains Lv +%%d, strengthening %s units." % (b[0], u[0]),
            "이 성에 있는 모든 %s의 레벨이 %%d 올라가 %s 유닛이 강해집니다." % (b[1], u[1]),
            "この城にあるすべての%sのレベルが%%d上がり、%sユニットが強くなります。" % (b[2], u[2]),
        )
    t[10304] = (
        "A transport carrying this hero arrives the next day.",
        "이 영웅이 함께하는 수송대는 다음 날 도착합니다.",
        "この英雄が同行する輸送隊は、翌日に到着します。",
    )
    for tid, factor in ((10305, "0.9"), (10306, "0.8"), (10307, "0.7")):
        t[tid] = (
            "Action point costs in this castle are multiplied by %s." % factor,
            "이 성에서 소모하는 행동력이 %s배로 줄어듭니다." % factor,
            "この城で消費する行動力が%s倍になります。" % factor,
        )
    t[10308] = (
        "Buildings paid with War Funds are finished in 1 day instead of 3.",
        "군자금으로 짓는 건물이 3일이 아닌 1일 만에 완성됩니다.",
        "軍資金で建てた建物が、3日ではなく1日で完成します。",
    )
    t[10309] = (
        "Exchanging Orbs for ether in this castle gives 20 percent more ether.",
        "이 성에서 오브를 에테르로 교환하면 에테르를 20" + PCT + " 더 받습니다.",
        "この城でオーブをエーテルに交換すると、エーテルが2割増しになります。",
    )
    return t


# ---------------------------------------------------------------------------
# Help windows (10407..10437)
# ---------------------------------------------------------------------------

def help_texts():
    t = {}
    t[10407] = ("World Map (%d/9)", "월드맵 (%d/9)", "ワールドマップ（%d/9）")
    t[10417] = ("Formation (%d/4)", "부대 편성 (%d/4)", "編成（%d/4）")
    t[10422] = ("Castle (%d/10)", "성 관리 (%d/10)", "城の管理（%d/10）")
    t[10433] = ("Battle (%d/4)", "전투 (%d/4)", "戦闘（%d/4）")

    world = [
        ("This is the world map. Your goal is to rule all 41 castles. Drag to scroll the map, and pinch to zoom in and out.",
         "이곳은 월드맵입니다. 목표는 41개의 성을 모두 차지하는 것입니다. 드래그해서 지도를 움직이고, 두 손가락으로 확대하거나 축소할 수 있습니다.",
         "ここはワールドマップです。目標は41の城をすべて支配することです。ドラッグでマップを動かし、ピンチ操作で拡大・縮小できます。"),
        ("Tap one of your castles to open its menu. From there you can develop the castle, send a transport or invade a neighbouring castle.",
         "아군 성을 터치하면 메뉴가 열립니다. 메뉴에서 성을 관리하거나, 수송을 보내거나, 인접한 성을 침공할 수 있습니다.",
         "自国の城をタップするとメニューが開きます。メニューから城の管理、輸送、隣の城への侵攻が行えます。"),
        ("The top of the screen shows your War Funds, Orbs, rank, the day and your action points. Invasions, buildings and talks in the pub all cost action points.",
         "화면 위쪽에는 군자금, 오브, 계급, 날짜, 행동력이 표시됩니다. 침공, 건설, 선술집에서의 대화에는 모두 행동력이 필요합니다.",
         "画面上部には軍資金、オーブ、階級、日付、行動力が表示されます。侵攻や建設、酒場での会話には行動力が必要です。"),
        ("To invade, choose the invasion button in the castle menu and tap a neighbouring castle that is not yours. You need a formation with units before you can fight.",
         "침공하려면 성 메뉴에서 침공 버튼을 고른 뒤, 아군이 아닌 인접한 성을 터치하세요. 전투를 하려면 유닛을 배치한 편성이 있어야 합니다.",
         "侵攻するには、城のメニューで侵攻ボタンを選び、自国以外の隣の城をタップします。戦うには、ユニットを配置した編成が必要です。"),
        ("Transports carry ether and heroes between your own castles. Move the slider to choose the ether, and drag hero icons across to send them along. The trip takes a few days.",
         "수송을 이용하면 아군 성 사이에 에테르와 영웅을 보낼 수 있습니다. 슬라이더로 에테르의 양을 정하고, 영웅 아이콘을 드래그해 함께 보내세요. 도착까지 며칠이 걸립니다.",
         "輸送では、自国の城の間でエーテルと英雄を送れます。スライダーでエーテルの量を決め、英雄のアイコンをドラッグして同行させましょう。到着までには数日かかります。"),
        ("When an enemy attacks one of your castles, a marker appears on the map. Tap it to defend the castle in battle. A castle you do not defend falls at the end of the day.",
         "적이 아군 성을 공격하면 지도에 표시가 나타납니다. 표시를 터치해 전투로 성을 지키세요. 방어하지 않은 성은 하루가 끝날 때 함락됩니다.",
         "敵が自国の城を攻撃すると、マップに目印が表示されます。目印をタップして、戦闘で城を守りましょう。防衛しなかった城は、その日の終わりに陥落します。"),
        ("When you have done all you want, end the day with the next-day button. The rival nations make their moves, construction goes on, and your castles earn War Funds and ether.",
         "할 일을 마쳤다면 다음 날 버튼으로 하루를 마치세요. 경쟁 국가들이 움직이고, 건설이 진행되며, 성에서 군자금과 에테르를 얻습니다.",
         "やることを終えたら、次の日ボタンで1日を終えましょう。ライバル国が動き、建設が進み、城から軍資金とエーテルが得られます。"),
        ("The buttons at the bottom open the Formation screen, where you arrange your armies, and your hero cards. Heroes are recruited in the pubs of your castles.",
         "화면 아래의 버튼으로 부대를 배치하는 부대 편성 화면과 영웅 카드를 열 수 있습니다. 영웅은 아군 성의 선술집에서 영입합니다.",
         "画面下のボタンから、部隊を配置する編成画面と英雄カードを開けます。英雄は自国の城の酒場で仲間にできます。"),
        ("Victories earn rank points. A higher rank raises your daily action points and opens more formation boards. Good luck, commander!",
         "승리하면 계급 포인트를 얻습니다. 계급이 오르면 하루 행동력이 늘고 편성판이 더 열립니다. 건투를 빕니다, 지휘관님!",
         "勝利すると階級ポイントが得られます。階級が上がると1日の行動力が増え、編成ボードも広がります。健闘を祈ります、指揮官！"),
    ]
    nearest = macro_names()[10047]
    formation = [
        ("Here you arrange your armies. A formation board has 3 x 3 tiles and holds up to nine units. Drag a class card from the strip onto a tile to place a unit.",
         "이곳에서 부대를 편성합니다. 편성판은 3 x 3칸이며 유닛을 최대 9명까지 배치할 수 있습니다. 클래스 카드를 칸으로 드래그해 유닛을 배치하세요.",
         "ここでは部隊を編成します。編成ボードは3×3マスで、ユニットを最大9体まで配置できます。クラスカードをマスにドラッグして、ユニットを配置しましょう。"),
        ("Drag a unit to another tile to move it, or drop it off the board to remove it. Tap a unit to see its stats and skills. Touch a locked class card to see how to unlock it.",
         "유닛을 다른 칸으로 드래그하면 이동하고, 보드 밖에 놓으면 제외됩니다. 유닛을 터치하면 능력치와 스킬을 볼 수 있습니다. 잠긴 클래스 카드를 터치하면 해금 조건이 표시됩니다.",
         "ユニットを別のマスへドラッグすると移動し、ボードの外に置くと外れます。ユニットをタップすると能力とスキルを確認できます。ロック中のクラスカードに触れると解放条件が表示されます。"),
        ("Every unit has a battle macro of six rules. Each rule pairs a condition, such as \"%s\", with an action. In battle the unit uses the first rule that finds a target." % nearest[0],
         "모든 유닛에는 여섯 개의 규칙으로 된 전투 매크로가 있습니다. 각 규칙은 '%s' 같은 조건과 행동으로 이루어집니다. 전투에서는 대상을 찾은 첫 번째 규칙이 실행됩니다." % nearest[1],
         "ユニットには6つのルールからなる戦闘マクロがあります。各ルールは「%s」のような条件と行動の組み合わせです。戦闘では、対象が見つかった最初のルールが実行されます。" % nearest[2]),
        ("Tap a rule to change it, or drag it up or down to change the order. Copy and Paste give one macro to other units of the same class. Heroes in the pub teach you new conditions.",
         "규칙을 터치해 바꾸거나, 위아래로 드래그해 순서를 바꿀 수 있습니다. 복사와 붙여넣기로 같은 클래스의 유닛에 같은 매크로를 줄 수 있습니다. 새로운 조건은 선술집의 영웅에게 배웁니다.",
         "ルールをタップして変更したり、上下にドラッグして順番を入れ替えたりできます。コピーと貼り付けで、同じクラスのユニットに同じマクロを設定できます。新しい条件は酒場の英雄から教わります。"),
    ]
    ab, rb, db, mb = (LINE_BUILDINGS[k] for k in ("attack", "range", "dex", "magic"))
    castle = [
        ("This is the castle screen. A castle has eight building slots. Tap an empty slot to choose a building.",
         "이곳은 성 관리 화면입니다. 성에는 건물을 지을 수 있는 자리가 여덟 곳 있습니다. 빈자리를 터치해 건물을 고르세요.",
         "ここは城の管理画面です。城には建物を建てられる場所が8か所あります。空いている場所をタップして建物を選びましょう。"),
        ("Unit buildings, the %s, %s, %s and %s, each train one class. Every level of the building raises that class's level." % (ab[0], rb[0], db[0], mb[0]),
         "%s, %s, %s, %s 같은 유닛 건물은 각각 하나의 클래스를 육성합니다. 건물 레벨이 오를 때마다 그 클래스의 레벨도 오릅니다." % (ab[1], rb[1], db[1], mb[1]),
         "%s・%s・%s・%sなどのユニット建物は、それぞれ1つのクラスを育成します。建物のレベルが上がるごとに、そのクラスのレベルも上がります。" % (ab[2], rb[2], db[2], mb[2])),
        ("Pay for a building with War Funds or Orbs. With War Funds a new building takes 3 days and an upgrade 1 day; with Orbs the work is finished at once.",
         "건물은 군자금이나 오브로 지을 수 있습니다. 군자금을 쓰면 새 건물은 3일, 업그레이드는 1일이 걸리고, 오브를 쓰면 즉시 완성됩니다.",
         "建物は軍資金かオーブで建てられます。軍資金なら新築に3日、強化に1日かかり、オーブならすぐに完成します。"),
        ("Tap a finished building to upgrade it, up to level 30. You can also demolish a building, but nothing is refunded.",
         "완성된 건물을 터치하면 최대 레벨 30까지 업그레이드할 수 있습니다. 건물을 철거할 수도 있지만 비용은 돌려받지 못합니다.",
         "完成した建物をタップすると、レベル30まで強化できます。建物を取り壊すこともできますが、費用は戻りません。"),
        ("%ss add towers to the castle and raise its durability, so the walls hold out longer." % DEFENCE_BUILDING[0],
         "%s을 지으면 성의 탑이 늘어나고 내구도가 올라가 성벽이 더 오래 버팁니다." % DEFENCE_BUILDING[1],
         "%sを建てると城の塔が増え、耐久度も上がって城壁が長く持ちこたえます。" % DEFENCE_BUILDING[2]),
        ("%ss produce ether every day and improve the exchange rate. Use the exchange window to turn Orbs into ether." % ETHER_BUILDING[0],
         "%s은 매일 에테르를 생산하고 교환 비율을 높여 줍니다. 교환 창에서 오브를 에테르로 바꿀 수 있습니다." % ETHER_BUILDING[1],
         "%sは毎日エーテルを生み出し、交換レートも良くします。交換ウィンドウでオーブをエーテルに交換できます。" % ETHER_BUILDING[2]),
        ("%ss bring in War Funds every day. The income panel shows how much this castle earns per day." % MARKET[0],
         "%s은 매일 군자금을 벌어 줍니다. 수입 정보에서 이 성이 하루에 버는 양을 확인할 수 있습니다." % MARKET[1],
         "%sは毎日軍資金をもたらします。収入の表示で、この城が1日に稼ぐ額を確認できます。" % MARKET[2]),
        ("Travelling heroes stop at the pubs along their way. Build a pub to meet them, talk with them and recruit them.",
         "여행 중인 영웅들은 지나는 길의 선술집에 들릅니다. 선술집을 지어 영웅을 만나고, 대화하고, 영입하세요.",
         "旅の英雄たちは、道中の酒場に立ち寄ります。酒場を建てて英雄と出会い、話をして仲間に迎えましょう。"),
        ("Place defenders on the castle's towers. They fight whenever this castle is attacked. Removing a defender refunds half of its price.",
         "성의 탑에 수비병을 배치하세요. 수비병은 성이 공격받을 때마다 싸웁니다. 수비병을 해제하면 비용의 절반을 돌려받습니다.",
         "城の塔に守備兵を配置しましょう。守備兵は城が攻撃されるたびに戦います。守備兵を外すと、費用の半分が戻ります。"),
        ("Repair a damaged castle with War Funds. Heroes staying in the castle and the castle's own trait give it extra bonuses.",
         "손상된 성은 군자금으로 수리할 수 있습니다. 성에 머무는 영웅과 성의 특성이 추가 혜택을 줍니다.",
         "傷んだ城は軍資金で修理できます。城に滞在する英雄や城の特性が、さらなるボーナスをもたらします。"),
    ]
    battle = [
        ("Battles are fought with your castle's ether. When a formation card is charged, tap it to send its units onto the field.",
         "전투는 성의 에테르로 치릅니다. 편성 카드가 충전되면 터치해서 유닛을 전장에 내보내세요.",
         "戦闘は城のエーテルを使って行います。編成カードがたまったらタップして、ユニットを戦場に送り出しましょう。"),
        ("Units fight by their battle macros and use their skills when they can. Skills cost ether too, so keep some in reserve.",
         "유닛은 전투 매크로에 따라 싸우며, 가능할 때 스킬을 사용합니다. 스킬에도 에테르가 필요하니 여유분을 남겨 두세요.",
         "ユニットは戦闘マクロに従って戦い、使えるときにスキルを使います。スキルにもエーテルが必要なので、余裕を残しておきましょう。"),
        ("Tap a hero card to use that hero's ability. Each ability costs ether and can turn the tide of battle.",
         "영웅 카드를 터치하면 그 영웅의 능력을 사용합니다. 능력마다 에테르가 들며, 전세를 단숨에 바꿀 수 있습니다.",
         "英雄カードをタップすると、その英雄の能力を使います。能力にはエーテルが必要ですが、戦況を一気に変えられます。"),
        ("When attacking, bring the castle down before the 10-minute clock runs out. When defending, hold on until time is up or the attacker has nothing left. The speed button doubles the battle speed.",
         "공격할 때는 10분이 지나기 전에 성을 무너뜨리세요. 방어할 때는 시간이 다 되거나 공격군이 바닥날 때까지 버티면 됩니다. 속도 버튼을 누르면 전투가 2배 빨라집니다.",
         "攻撃時は、10分の制限時間内に城を落としましょう。防衛時は、時間切れか攻撃側の戦力が尽きるまで耐え抜けば勝利です。速度ボタンで戦闘を2倍速にできます。"),
    ]
    for base, pages in ((10408, world), (10418, formation), (10423, castle), (10434, battle)):
        for i, page in enumerate(pages):
            t[base + i] = page
    return t


# ---------------------------------------------------------------------------
# Player classes: display names, skill names and skill descriptions
# ---------------------------------------------------------------------------

CLASS_NAME_IDS = {1: 10438, 2: 10445, 3: 10452, 4: 10461, 5: 10468, 6: 10475, 7: 10480, 8: 10487,
                  9: 10493, 10: 10496, 11: 10505, 12: 10514, 13: 10521, 14: 10530, 15: 10537,
                  16: 10544, 17: 10547, 18: 10556, 19: 10563, 20: 10572, 21: 10581, 22: 10588,
                  23: 10591, 24: 10598, 25: 10605}

SKILLS = {
    # soldier
    10439: ("Power Strike", "강타", "強打"),
    10440: ("Search", "수색", "索敵"),
    10441: ("First Aid", "응급 처치", "応急手当"),
    10442: ("Strikes the target for double damage.",
            "대상을 강하게 내리쳐 2배의 피해를 줍니다.",
            "対象を強く打ち、2倍のダメージを与える。"),
    10443: ("Reveals hidden enemies and hidden mines nearby.",
            "주변에 숨어 있는 적과 지뢰를 찾아냅니다.",
            "周囲に潜む敵と地雷を見つけ出す。"),
    10444: ("Restores a fifth of its own max HP.",
            "자신의 최대 HP의 5분의 1을 회복합니다.",
            "自身の最大HPの5分の1を回復する。"),
    # archer
    10446: ("Power Shot", "강궁", "強弓"),
    10447: ("Poison Arrow", "독화살", "毒矢"),
    10448: ("Fire Arrow", "불화살", "火矢"),
    10449: ("Fires an arrow that deals double damage.",
            "2배의 피해를 주는 화살을 쏩니다.",
            "2倍のダメージを与える矢を放つ。"),
    10450: ("An arrow that poisons the target for a while.",
            "대상을 한동안 중독시키는 화살을 쏩니다.",
            "対象をしばらく毒状態にする矢を放つ。"),
    10451: ("A flaming arrow that sets the ground ablaze where it lands.",
            "떨어진 곳에 불을 붙이는 화염 화살을 쏩니다.",
            "着弾した場所を燃え上がらせる火の矢を放つ。"),
    # scout
    10453: ("Impact Bolt", "충격 사격", "衝撃の矢"),
    10454: ("Pinning Bolt", "속박 사격", "束縛の矢"),
    10455: ("Disarming Bolt", "무장 해제 사격", "武装解除の矢"),
    10456: ("Rapid Volley", "연속 사격", "連射"),
    10457: ("A powerful hit that knocks the target back.",
            "강력한 일격으로 대상을 뒤로 밀쳐 냅니다.",
            "強力な一撃で、対象を後方へ吹き飛ばす。"),
    10458: ("A bolt that pins the target so it cannot move for a while.",
            "대상을 묶어 한동안 움직이지 못하게 합니다.",
            "対象を縛り、しばらく動けなくする。"),
    10459: ("A bolt that disarms the target so it cannot attack for a while.",
            "대상의 무기를 봉해 한동안 공격하지 못하게 합니다.",
            "対象の武器を封じ、しばらく攻撃できなくする。"),
    10460: ("Fires four quick bolts at enemies nearby.",
            "주변의 적에게 빠른 화살 네 발을 연달아 쏩니다.",
            "周囲の敵に素早い矢を4本連続で放つ。"),
    # thief
    10462: ("Blinding Dust", "모래 뿌리기", "目つぶし"),
    10463: ("Steal", "훔치기", "盗む"),
    10464: ("Tempt", "유혹", "誘惑"),
    10465: ("Throws dust in the target's eyes and blinds it for a while.",
            "대상의 눈에 모래를 뿌려 한동안 앞을 못 보게 합니다.",
            "対象の目に砂をかけ、しばらく暗闇状態にする。"),
    10466: ("Steals War Funds, which are added to the reward of a victory.",
            "군자금을 훔칩니다. 훔친 군자금은 승리 보상에 더해집니다.",
            "軍資金を盗む。盗んだ分は勝利時の報酬に加算される。"),
    10467: ("Tries to charm the target over to its side for a while. It may fail.",
            "대상을 유혹해 한동안 자기편으로 만듭니다. 실패할 수도 있습니다.",
            "対象を誘惑し、しばらく味方にする。失敗することもある。"),
    # healer
    10469: ("Heal", "치유", "ヒール"),
    10470: ("Gather Ether", "에테르 수집", "エーテル収集"),
    10471: ("Area Heal", "광역 치유", "エリアヒール"),
    10472: ("Restores the HP of one ally.",
            "아군 한 명의 HP를 회복합니다.",
            "味方1体のHPを回復する。"),
    10473: ("Every unit on its side sends it a little ether.",
            "같은 편의 모든 유닛에게서 에테르를 조금씩 모읍니다.",
            "味方全員から、少しずつエーテルを集める。"),
    10474: ("Heals the target and the allies around it.",
            "대상과 그 주변 아군의 HP를 회복합니다.",
            "対象とその周囲の味方のHPを回復する。"),
    # warrior
    10476: ("Heavy Blow", "강력한 일격", "重撃"),
    10477: ("Knockback Blow", "밀쳐내기", "吹き飛ばし"),
    10478: ("Iron Wall", "철벽", "鉄壁"),
    10479: ("Raises the defence of itself and nearby allies for a while.",
            "한동안 자신과 주변 아군의 방어력을 높입니다.",
            "しばらくの間、自身と周囲の味方の防御力を上げる。"),
    # sniper
    10481: ("Load", "장전", "装填"),
    10482: ("Aimed Shot", "조준 사격", "狙撃"),
    10483: ("Head Shot", "헤드샷", "ヘッドショット"),
    10484: ("Loads a stronger bullet. Stacks up to five times.",
            "더 강력한 탄환을 장전합니다. 최대 5단계까지 쌓입니다.",
            "より強力な弾を装填する。最大5段階まで重ねられる。"),
    10485: ("A carefully aimed shot with the loaded bullet.",
            "장전한 탄환으로 정밀하게 조준해 쏩니다.",
            "装填した弾で、狙いすました一撃を放つ。"),
    10486: ("A shot to the head that may kill the target outright.",
            "머리를 노려 대상을 단번에 쓰러뜨릴 수 있습니다.",
            "頭を狙い撃ち、一撃で倒すことがある。"),
    # sorcerer (skill 1 is the Lightning ability name)
    10488: ("Frost Orb", "냉기 구체", "フロストボール"),
    10489: ("Fire Wall", "화염의 벽", "ファイアウォール"),
    10490: ("Calls lightning down on the target and the enemies around it.",
            "대상과 그 주변의 적에게 번개를 떨어뜨립니다.",
            "対象とその周囲の敵に雷を落とす。"),
    10491: ("Hurls icy orbs that may freeze the enemies around the target.",
            "냉기 구체를 던져 대상 주변의 적을 얼립니다.",
            "冷気の球を放ち、対象の周囲の敵を凍らせる。"),
    10492: ("Raises a line of fire toward the target that keeps burning.",
            "대상을 향해 한동안 타오르는 불의 벽을 세웁니다.",
            "対象に向かって、燃え続ける炎の壁を生み出す。"),
    # knight
    10494: ("Charge", "돌격", "突撃"),
    10495: ("Charges at the target and strikes for double damage.",
            "대상에게 돌진해 2배의 피해를 줍니다.",
            "対象に突進し、2倍のダメージを与える。"),
    # ninja
    10497: ("Poison Blade", "독 베기", "毒刃"),
    10498: ("Throwing Knife", "수리검", "手裏剣"),
    10499: ("Stealth", "은신", "隠れ身"),
    10500: ("Shadow Step", "그림자 이동", "影渡り"),
    10501: ("A poisoned blade that poisons the target for a while.",
            "독을 바른 칼날로 베어 대상을 중독시킵니다.",
            "毒を塗った刃で斬り、対象を毒状態にする。"),
    10502: ("Throws a blade at the target from a distance.",
            "멀리 있는 대상에게 수리검을 던집니다.",
            "離れた対象に手裏剣を投げつける。"),
    10503: ("Vanishes from the enemy's sight. Attacks from hiding hit harder.",
            "적의 눈에서 모습을 감춥니다. 숨은 상태에서의 공격은 더 강력합니다.",
            "敵から姿を隠す。隠れている間の攻撃は威力が上がる。"),
    10504: ("Warps right next to the target and strikes at once.",
            "대상 바로 옆으로 순간 이동해 곧바로 공격합니다.",
            "対象のすぐそばへ瞬時に移動し、そのまま攻撃する。"),
    # alchemist
    10506: ("Ice Bottle", "얼음 병", "アイスボトル"),
    10507: ("Miracle Bottle", "기적의 병", "ミラクルボトル"),
    10508: ("Protect Bottle", "수호의 병", "プロテクトボトル"),
    10509: ("Rebirth Bottle", "부활의 병", "リバースボトル"),
    10510: ("Throws a bottle that freezes and hurts the target.",
            "대상을 얼리고 피해를 주는 병을 던집니다.",
            "対象を凍らせてダメージを与える瓶を投げる。"),
    10511: ("Raises an ally's attack, defence and speed for a while.",
            "한동안 아군 한 명의 공격력, 방어력, 속도를 높입니다.",
            "しばらくの間、味方1体の攻撃力・防御力・素早さを上げる。"),
    10512: ("Wraps an ally in a shield that blocks all damage for a while.",
            "아군 한 명에게 한동안 모든 피해를 막는 보호막을 씌웁니다.",
            "味方1体を、しばらくあらゆるダメージを防ぐ盾で包む。"),
    10513: ("Brings a fallen ally back to life.",
            "쓰러진 아군을 되살립니다.",
            "倒れた味方を蘇生する。"),
    # temple knight
    10515: ("Prayer", "기도", "祈り"),
    10516: ("Whirlwind", "회전 베기", "回転斬り"),
    10517: ("Death Blow", "필살의 일격", "必殺の一撃"),
    10518: ("Restores a third of its own max HP.",
            "자신의 최대 HP의 3분의 1을 회복합니다.",
            "自身の最大HPの3分の1を回復する。"),
    10519: ("Swings its weapon around and hits every enemy nearby hard.",
            "무기를 휘둘러 주변의 모든 적에게 큰 피해를 줍니다.",
            "武器を振り回し、周囲の敵すべてに大ダメージを与える。"),
    10520: ("A crushing blow to the head that may kill the target outright.",
            "머리를 내리쳐 대상을 단번에 쓰러뜨릴 수 있습니다.",
            "頭部への一撃で、対象を一撃で倒すことがある。"),
    # cannoneer
    10522: ("Big Shell", "대형 포탄", "大型砲弾"),
    10523: ("Poison Shell", "독가스탄", "毒ガス弾"),
    10524: ("Firebomb", "화염탄", "焼夷弾"),
    10525: ("Carpet Bombing", "융단 폭격", "絨毯爆撃"),
    10526: ("Fires a huge shell that blasts a wide area.",
            "넓은 범위를 날려 버리는 대형 포탄을 발사합니다.",
            "広い範囲を吹き飛ばす大型の砲弾を撃つ。"),
    10527: ("Fires a shell that poisons everyone caught in the blast.",
            "폭발에 휘말린 적을 중독시키는 포탄을 발사합니다.",
            "爆発に巻き込んだ敵を毒状態にする砲弾を撃つ。"),
    10528: ("Fires a shell that sets the ground around the blast on fire.",
            "폭발 지점 주변을 불태우는 포탄을 발사합니다.",
            "着弾地点の周囲を燃え上がらせる砲弾を撃つ。"),
    10529: ("Rains shells on the ten or more nearest enemies.",
            "가장 가까운 적 10명 이상에게 포탄을 퍼붓습니다.",
            "近くの敵10体以上に砲弾の雨を降らせる。"),
    # necromancer
    10531: ("Raise Skeleton", "스켈레톤 소환", "スケルトン召喚"),
    10532: ("Raise Zombie", "좀비 소환", "ゾンビ召喚"),
    10533: ("Raise Devil", "데빌 소환", "デビル召喚"),
    10534: ("Raises a skeleton from a fallen body.",
            "쓰러진 자의 시신에서 스켈레톤을 일으킵니다.",
            "倒れた者の亡骸からスケルトンを呼び起こす。"),
    10535: ("Raises a zombie from a fallen body.",
            "쓰러진 자의 시신에서 좀비를 일으킵니다.",
            "倒れた者の亡骸からゾンビを呼び起こす。"),
    10536: ("Raises a devil from a fallen body.",
            "쓰러진 자의 시신에서 데빌을 불러냅니다.",
            "倒れた者の亡骸からデビルを呼び出す。"),
    # nightmare
    10538: ("Ground Spikes", "대지의 가시", "大地の棘"),
    10539: ("Blood Drain", "흡혈", "吸血"),
    10540: ("Hell Spikes", "지옥의 가시", "地獄の棘"),
    10541: ("Spikes burst from the ground under the enemies around the target.",
            "대상 주변에 있는 적들의 발밑에서 가시가 솟아오릅니다.",
            "対象の周囲にいる敵の足元から棘が突き出す。"),
    10542: ("Drains the target's blood and heals itself by the damage dealt.",
            "대상의 피를 빨아 준 피해만큼 자신을 회복합니다.",
            "対象の血を吸い、与えたダメージの分だけ自身を回復する。"),
    10543: ("Spikes burst from the ground over a much wider area.",
            "훨씬 넓은 범위에서 가시가 솟아오릅니다.",
            "さらに広い範囲で、地面から棘が突き出す。"),
    # assassin (skills 1 and 3 shared with the ninja)
    10545: ("Knife Storm", "칼날 폭풍", "ナイフストーム"),
    10546: ("Throws knives at every enemy nearby.",
            "주변의 모든 적에게 단검을 던집니다.",
            "周囲の敵すべてにナイフを投げる。"),
    # cleric
    10548: ("Healing Light", "치유의 빛", "癒しの光"),
    10549: ("Cure", "정화", "浄化"),
    10550: ("Guardian Shield", "수호의 방패", "守護の盾"),
    10551: ("Resurrection", "소생", "蘇生"),
    10552: ("Heals the target and the allies around it.",
            "대상과 그 주변 아군을 치유합니다.",
            "対象とその周囲の味方を癒やす。"),
    10553: ("Cures allies of poison, blindness and other ailments.",
            "아군의 독, 실명 등 상태 이상을 치료합니다.",
            "味方の毒や暗闇などの状態異常を治す。"),
    10554: ("Protects itself and nearby allies from all damage for a while.",
            "한동안 자신과 주변 아군이 받는 모든 피해를 막습니다.",
            "しばらくの間、自身と周囲の味方へのダメージをすべて防ぐ。"),
    10555: ("Brings a fallen ally back to life.",
            "쓰러진 아군 한 명을 되살립니다.",
            "倒れた味方1体を蘇生する。"),
    # paladin
    10557: ("Healing Aura", "치유의 기운", "癒しのオーラ"),
    10558: ("Blessing", "축복", "祝福"),
    10559: ("Divine Guard", "신의 가호", "神の加護"),
    10560: ("Heals itself and nearby allies.",
            "자신과 주변 아군을 치유합니다.",
            "自身と周囲の味方を回復する。"),
    10561: ("Cures nearby allies and raises their attack and defence.",
            "주변 아군의 상태 이상을 치료하고 공격력과 방어력을 높입니다.",
            "周囲の味方の状態異常を治し、攻撃力と防御力を上げる。"),
    10562: ("Shields itself and nearby allies from all damage for a while.",
            "한동안 자신과 주변 아군을 모든 피해로부터 지킵니다.",
            "しばらくの間、自身と周囲の味方をあらゆるダメージから守る。"),
    # meister
    10564: ("Lay Mine", "지뢰 설치", "地雷設置"),
    10565: ("Build Turret", "포탑 설치", "砲台設置"),
    10566: ("Build Machine", "전투 기계 제작", "バトルマシン製作"),
    10567: ("Castle Machine", "캐슬 머신 탑승", "キャッスルマシン搭乗"),
    10568: ("Lays a mine that the enemy cannot see.",
            "적에게 보이지 않는 지뢰를 설치합니다.",
            "敵から見えない地雷を仕掛ける。"),
    10569: ("Builds a turret that fires at nearby enemies. Up to five at a time.",
            "주변의 적을 공격하는 포탑을 설치합니다. 최대 5개까지 세울 수 있습니다.",
            "周囲の敵を攻撃する砲台を設置する。最大5基まで。"),
    10570: ("Builds a battle machine that fights at its side.",
            "함께 싸우는 전투 기계를 만듭니다.",
            "共に戦うバトルマシンを作り出す。"),
    10571: ("Climbs into a castle machine: double damage and triple defence.",
            "캐슬 머신에 탑승해 공격력이 2배, 방어력이 3배가 됩니다.",
            "キャッスルマシンに乗り込み、攻撃力2倍・防御力3倍になる。"),
    # summoner
    10573: ("Summon Fairy", "요정 소환", "フェアリー召喚"),
    10574: ("Summon Shiva", "시바 소환", "シヴァ召喚"),
    10575: ("Summon Kirin", "기린 소환", "麒麟召喚"),
    10576: ("Summon Dragon", "드래곤 소환", "ドラゴン召喚"),
    10577: ("Calls a fairy that heals every ally.",
            "요정을 불러 모든 아군을 치유합니다.",
            "妖精を呼び出し、味方全員を回復する。"),
    10578: ("Calls Shiva, whose icy breath sweeps every enemy and freezes many of them.",
            "시바를 불러 모든 적에게 냉기를 퍼붓고 상당수를 얼립니다.",
            "シヴァを呼び出し、敵全体に冷気を浴びせて多くを凍らせる。"),
    10579: ("Calls a kirin that strikes every enemy with lightning. It may stun them.",
            "기린을 불러 모든 적에게 번개를 내립니다. 기절시킬 수도 있습니다.",
            "麒麟を呼び出し、敵全体に雷を落とす。気絶させることもある。"),
    10580: ("Calls a dragon that breathes fire on every enemy.",
            "드래곤을 불러 모든 적에게 화염을 내뿜습니다.",
            "ドラゴンを呼び出し、敵全体に炎を吐きかける。"),
    # holy knight
    10582: ("Shining", "성광", "シャイニング"),
    10583: ("Sanctuary", "성역", "サンクチュアリ"),
    10584: ("Leap Strike", "도약 강타", "跳躍斬り"),
    10585: ("Unleashes holy light in a line toward the target.",
            "대상을 향해 일직선으로 성스러운 빛을 뿜어냅니다.",
            "対象に向かって一直線に聖なる光を放つ。"),
    10586: ("Cures every ally and restores half of their max HP.",
            "모든 아군의 상태 이상을 치료하고 최대 HP의 절반을 회복합니다.",
            "味方全員の状態異常を治し、最大HPの半分を回復する。"),
    10587: ("Leaps onto the target and strikes for heavy damage.",
            "대상에게 뛰어올라 내리찍어 큰 피해를 줍니다.",
            "対象に飛びかかり、強烈な一撃を叩き込む。"),
    # shadow knight
    10589: ("Dark Grasp", "어둠의 손길", "闇の手"),
    10590: ("A blade of shadow that hits the target and drags it close.",
            "그림자의 힘으로 대상을 공격하고 끌어당깁니다.",
            "闇の力で対象を攻撃し、引き寄せる。"),
    # priest
    10592: ("Grand Heal", "대치유", "グランドヒール"),
    10593: ("Enthrall", "현혹", "魅惑"),
    10594: ("Mass Revival", "대부활", "大蘇生"),
    10595: ("Cures every ally and restores half of their max HP.",
            "모든 아군의 상태 이상을 치료하고 최대 HP의 절반을 회복합니다.",
            "味方全員の状態異常を治し、最大HPの半分を回復する。"),
    10596: ("Almost always charms an enemy over to its side for a good while.",
            "높은 확률로 적을 현혹해 한동안 자기편으로 만듭니다.",
            "高い確率で敵を魅了し、しばらく味方にする。"),
    10597: ("Brings every fallen ally back to life.",
            "쓰러진 아군을 모두 되살립니다.",
            "倒れた味方をすべて蘇生する。"),
    # royal guard
    10599: ("Blink", "순간 이동", "瞬間移動"),
    10600: ("Royal Aegis", "왕실의 수호", "ロイヤルイージス"),
    10601: ("Phantom Legion", "환영 군단", "ファントムレギオン"),
    10602: ("Warps right in front of the target.",
            "대상의 바로 앞으로 순간 이동합니다.",
            "対象の目の前へ瞬時に移動する。"),
    10603: ("Protects every ally from all damage for a while.",
            "한동안 모든 아군이 받는 피해를 막아 줍니다.",
            "しばらくの間、味方全員へのダメージをすべて防ぐ。"),
    10604: ("Phantom decoys appear beside up to ten enemies.",
            "최대 10명의 적 곁에 환영 분신이 나타납니다.",
            "最大10体の敵のそばに、幻影の分身を出現させる。"),
    # wizard (skill names are the Earthquake, Prominence and Meteor ability names)
    10606: ("Rocks rain down on every enemy.",
            "모든 적에게 바위를 떨어뜨립니다.",
            "敵全体に岩を降らせる。"),
    10607: ("Rains fire on every enemy and sets the ground ablaze.",
            "모든 적에게 불의 비를 내리고 땅을 불태웁니다.",
            "敵全体に炎の雨を降らせ、大地を焼き払う。"),
    10608: ("A meteor strikes every enemy and leaves the ground burning.",
            "모든 적에게 운석을 떨어뜨리고 땅을 불태웁니다.",
            "敵全体に隕石を落とし、大地を焼き払う。"),
}

MONSTER_NAME_IDS = {51: 10609, 52: 10610, 53: 10611, 54: 10612, 55: 10613, 56: 10614, 57: 10615,
                    58: 10617, 59: 10618, 60: 10620, 61: 10621, 62: 10622, 63: 10623, 64: 10625,
                    65: 10627, 66: 10628, 67: 10630, 68: 10632, 69: 10634, 70: 10635, 71: 10636,
                    72: 10637, 73: 10639, 74: 10641, 75: 10642, 76: 10643, 77: 10644, 78: 10646,
                    79: 10648, 80: 10649, 81: 10650, 82: 10651, 83: 10653, 84: 10654, 85: 10656,
                    86: 10657, 87: 10658, 88: 10660, 89: 10661, 90: 10663, 91: 10665, 92: 10667,
                    93: 10668}

MONSTER_SKILLS = {
    10616: ("Poison Sting", "독침", "毒針"),
    10619: ("Regenerate", "재생", "再生"),
    10624: ("Hellfire", "지옥불", "ヘルファイア"),
    10626: ("Thunder Eye", "번개의 눈", "サンダーアイ"),
    10629: ("Guardian Roar", "수호의 포효", "守護の咆哮"),
    10631: ("War Howl", "전투의 울부짖음", "ウォーハウル"),
    10633: ("Frost Breath", "얼음 숨결", "フロストブレス"),
    10638: ("Storm Bolt", "폭풍 번개", "ストームボルト"),
    10640: ("Call Bats", "박쥐 소환", "コウモリ召喚"),
    10645: ("Darkness", "암흑", "ダークネス"),
    10647: ("Eruption", "분화", "噴火"),
    10652: ("Thunderstorm", "뇌우", "サンダーストーム"),
    10655: ("Blizzard", "눈보라", "ブリザード"),
    10659: ("Poison Bite", "독니", "毒牙"),
    10662: ("Call Spider", "거미 소환", "クモ召喚"),
    10664: ("Call Turtle", "거북 소환", "カメ召喚"),
    10666: ("Call Scorpion", "전갈 소환", "スコーピオン召喚"),
}


def unit_texts():
    t = {}
    for cls, tid in CLASS_NAME_IDS.items():
        t[tid] = CLASS_NAMES[cls]
    t.update(SKILLS)
    for cls, tid in MONSTER_NAME_IDS.items():
        t[tid] = MONSTER_NAMES[cls]
    t.update(MONSTER_SKILLS)
    t[10669] = ("Battle Machine", "전투 기계", "バトルマシン")
    t[10670] = ("Castle Machine", "캐슬 머신", "キャッスルマシン")
    t[10671] = ("Turret", "포탑", "砲台")
    t[10672] = ("Phantom", "환영", "ファントム")
    t[10673] = ("Unknown", "알 수 없음", "不明")
    for castle, name in CASTLE_NAMES.items():
        t[10694 + castle] = name
    return t


def texts():
    t = {}
    for part in (macro_names(), unlock_texts(), hero_texts(), help_texts(), unit_texts()):
        overlap = set(t) & set(part)
        assert not overlap, sorted(overlap)
        t.update(part)
    return t
