"""Screen texts: buildings, battle, popups, castle screen, options, pub, store,
save slots, title, help windows, world map. Every entry is (en, kr, jp).

Korean texts never put a particle right after a %s or %d whose ending is not
known (castle, hero and class names, numbers): they use a noun after it
("%s 방어에 성공", "%s 유닛을") or a separator instead. Nation names all end in
a closed syllable, so 이 / 으로 after them are safe.
"""

from names import CLASS_NAMES, NATION_NAMES

# Building-kind list texts of the four unit-building lines; also named in the
# castle-ability explanations and the castle traits.
LINE_BUILDINGS = {
    "attack": ("Barracks", "병영", "兵舎"),
    "range": ("Shooting Range", "사격장", "射撃場"),
    "dex": ("Hideout", "은신처", "隠れ家"),
    "magic": ("Academy", "마법 학원", "魔法学院"),
}

LINE_NAMES = {
    "attack": ("Attack Line", "공격 계열", "攻撃系"),
    "range": ("Range Line", "사격 계열", "射撃系"),
    "dex": ("Dex Line", "민첩 계열", "敏捷系"),
    "magic": ("Magic Line", "마법 계열", "魔法系"),
}

DEFENCE_BUILDING = ("Defence Tower", "방어탑", "防衛塔")
ETHER_BUILDING = ("Ether Mine", "에테르 광산", "エーテル鉱山")
MARKET = ("Market", "시장", "市場")
PUB = ("Pub", "선술집", "酒場")

NOT_ENOUGH_AP = ("Not enough action points.", "행동력이 부족합니다.", "行動力が足りません。")
NOT_ENOUGH_FUNDS = ("Not enough War Funds.", "군자금이 부족합니다.", "軍資金が足りません。")


def _nation(n, lang):
    return NATION_NAMES[n][lang]


def _prologue_nations(lang):
    short = {
        0: ("Aurelia", "Verdania", "Drakmoor"),
        1: ("아우렐리아", "베르다니아", "드라크모어"),
        2: ("アウレリア", "ヴェルダニア", "ドラクモア"),
    }[lang]
    return short


def texts():
    t = {}

    # --- 1. Building names (10001..10025 come from the class names) --------
    for cls, bid in zip(
        (1, 6, 9, 12, 15, 18, 21, 22, 24, 2, 3, 7, 13, 19, 4, 10, 16, 5, 8, 11, 14, 17, 20, 23, 25),
        range(10001, 10026),
    ):
        t[bid] = CLASS_NAMES[cls]
    t[10026] = DEFENCE_BUILDING
    t[10027] = ETHER_BUILDING
    t[10028] = MARKET
    t[10029] = PUB

    # --- 2. Battle screen ----------------------------------------------------
    t[10030] = ("Ether x3", "에테르 x3", "エーテル x3")
    t[10031] = ("Ether x5", "에테르 x5", "エーテル x5")
    t[10032] = ("Free Cost!", "코스트 무료!", "コスト無料！")
    t[10033] = ("Too many units on the field!", "전장에 유닛이 너무 많습니다!", "戦場のユニットが多すぎます！")
    t[10034] = ("%s has been conquered!", "%s 점령에 성공했습니다!", "%sを攻略しました！")
    t[10035] = ("The attack on %s failed...", "%s 공략에 실패했습니다...", "%sの攻略に失敗しました…")
    t[10036] = ("%s held out!", "%s 방어에 성공했습니다!", "%sの防衛に成功しました！")
    t[10037] = ("%s has fallen...", "%s 방어에 실패했습니다...", "%sが陥落しました…")
    t[10038] = ("Not enough ether.", "에테르가 부족합니다.", "エーテルが足りません。")
    t[10039] = (
        "Retreat to the world map?\nThe battle will count as a defeat.",
        "월드맵으로 후퇴하시겠습니까?\n이 전투는 패배로 처리됩니다.",
        "ワールドマップへ撤退しますか？\nこの戦闘は敗北扱いになります。",
    )

    # --- 3. Common buttons, download, epilogue --------------------------------
    t[10040] = ("Cancel", "취소", "キャンセル")
    t[10041] = ("OK", "확인", "決定")
    t[10042] = ("Downloading...", "다운로드 중...", "ダウンロード中…")
    t[10043] = ("Downloading data... %d%%", "데이터 다운로드 중... %d%%", "データをダウンロード中… %d%%")
    t[10044] = (
        "The long war is over, and all 41 castles fly your banner.\n"
        "The people, weary of years of fighting, can rest at last.\n"
        "Your name will be told for generations as the one who united the land.\n\n"
        "Thank you for playing!",
        "기나긴 전쟁이 끝나고, 41개의 성 모두에 당신의 깃발이 휘날립니다.\n"
        "오랜 전란에 지친 백성들도 마침내 평화를 되찾았습니다.\n"
        "대륙을 통일한 군주의 이름은 오래도록 전해질 것입니다.\n\n"
        "플레이해 주셔서 감사합니다!",
        "長き戦いは終わり、41の城すべてにあなたの旗がはためいている。\n"
        "戦乱に疲れ果てた民も、ようやく安らぎを取り戻した。\n"
        "大陸を統一した君主の名は、末永く語り継がれるだろう。\n\n"
        "プレイしていただき、ありがとうございました！",
    )

    # --- 7. Review prompt -----------------------------------------------------
    t[10297] = (
        "Are you enjoying the game?\nA short review would mean a lot to us!",
        "게임이 즐거우신가요?\n리뷰를 남겨 주시면 큰 힘이 됩니다!",
        "ゲームを楽しんでいただけていますか？\nよろしければレビューをお願いします！",
    )
    t[10298] = ("Later", "나중에", "あとで")
    t[10299] = ("Review", "리뷰 쓰기", "レビューする")

    # --- 8. Loading tips --------------------------------------------------------
    knight, temple = CLASS_NAMES[9], CLASS_NAMES[12]
    tips = [
        ("Every unit follows its battle macro: the first of its six rules that finds a target is used. Edit macros in the Formation screen.",
         "모든 유닛은 전투 매크로를 따릅니다. 여섯 규칙 중 대상을 찾은 첫 번째 규칙이 실행됩니다. 매크로는 부대 편성 화면에서 편집하세요.",
         "ユニットは戦闘マクロに従って動きます。6つのルールのうち、対象が見つかった最初のルールが実行されます。マクロは編成画面で編集できます。"),
        ("Talk to heroes in the pub to win their trust. A beer now and then helps, too!",
         "선술집에서 영웅과 대화하며 신뢰를 쌓으세요. 가끔 맥주를 사 주는 것도 효과가 있습니다!",
         "酒場で英雄と話して信頼を深めましょう。ときどきビールをおごるのも効果的です！"),
        ("A hero who joins you brings a battle ability and a bonus for the castle where the hero stays.",
         "합류한 영웅은 전투 능력과 함께, 머무는 성에 특별한 혜택을 줍니다.",
         "仲間になった英雄は、戦闘で使える能力と、滞在する城へのボーナスをもたらします。"),
        ("Transports carry ether and heroes between your castles. The journey takes a few days.",
         "수송으로 아군 성 사이에 에테르와 영웅을 옮길 수 있습니다. 도착까지 며칠이 걸립니다.",
         "輸送を使えば、自国の城の間でエーテルと英雄を運べます。到着までには数日かかります。"),
        ("Battles are fought with the ether of the castle. Build Ether Mines to raise its daily ether.",
         "전투는 성의 에테르로 치릅니다. 에테르 광산을 지어 매일 얻는 에테르를 늘리세요.",
         "戦闘は城のエーテルを使って行います。エーテル鉱山を建てて、毎日のエーテルを増やしましょう。"),
        ("Markets bring in War Funds every day. More War Funds mean more buildings and defenders.",
         "시장은 매일 군자금을 벌어 줍니다. 군자금이 많을수록 건물과 수비병을 늘릴 수 있습니다.",
         "市場は毎日軍資金をもたらします。軍資金が多いほど、建物や守備兵を増やせます。"),
        ("Defence Towers add towers to a castle and make its walls last longer.",
         "방어탑을 지으면 성의 탑이 늘어나고 내구도가 올라갑니다.",
         "防衛塔を建てると、城の塔が増えて耐久度も上がります。"),
        ("Victories raise your rank. A higher rank gives more action points each day and more formation boards.",
         "승리할수록 계급이 오릅니다. 계급이 높아지면 하루 행동력과 편성판이 늘어납니다.",
         "勝利を重ねると階級が上がります。階級が上がると、1日の行動力と編成ボードが増えます。"),
        ("A castle under attack falls at the end of the day unless you defend it.",
         "공격받는 성은 방어하지 않으면 하루가 끝날 때 함락됩니다.",
         "攻撃を受けている城は、防衛しないとその日の終わりに陥落します。"),
        ("Unit buildings raise the level of their class. Strong classes open the way to new ones.",
         "유닛 건물은 해당 클래스의 레벨을 올립니다. 클래스가 강해지면 새로운 클래스가 해금됩니다.",
         "ユニット建物はそのクラスのレベルを上げます。クラスを育てると、新しいクラスが解放されます。"),
        ("Touch a locked class card in the Formation screen to see how to unlock it.",
         "부대 편성 화면에서 잠긴 클래스 카드를 터치하면 해금 조건을 볼 수 있습니다.",
         "編成画面でロック中のクラスカードに触れると、解放条件を確認できます。"),
        ("Hero abilities cost ether. Save them for the moment that turns the battle.",
         "영웅 능력은 에테르를 소모합니다. 전세를 뒤집을 결정적인 순간에 사용하세요.",
         "英雄の能力はエーテルを消費します。戦況を覆す、ここぞという場面で使いましょう。"),
        ("Defenders on the towers fight whenever the castle is attacked. Place them in the castle screen.",
         "탑의 수비병은 성이 공격받을 때마다 싸웁니다. 수비병은 성 관리 화면에서 배치하세요.",
         "塔の守備兵は、城が攻撃されるたびに戦います。守備兵は城の管理画面で配置しましょう。"),
        ("%s and %s wear heavy armour: nearby enemies tend to attack them first." % (knight[0] + "s", temple[0] + "s"),
         "%s와 %s는 중갑을 입고 있어, 주변의 적이 먼저 노리게 됩니다." % (knight[1], temple[1]),
         "%sと%sは重装備のため、周囲の敵から優先して狙われます。" % (knight[2], temple[2])),
        ("Neutral castles are held by monsters, and the monsters grow stronger as the days go by.",
         "중립 성은 몬스터가 지키고 있으며, 날이 갈수록 몬스터는 강해집니다.",
         "中立の城は魔物が守っています。魔物は日を追うごとに強くなります。"),
        ("Before a big battle, exchange Orbs for ether. Castles with more Ether Mines give a better rate.",
         "큰 전투 전에는 오브를 에테르로 교환해 두세요. 에테르 광산이 많은 성일수록 교환 비율이 좋습니다.",
         "大きな戦いの前には、オーブをエーテルに交換しておきましょう。エーテル鉱山が多い城ほど交換レートが良くなります。"),
    ]
    for tid, tip in zip([10310, 10311, 10312, 10313, 10314, 10315, 10316, 10317, 10318, 10319, 10320,
                         10322, 10323, 10325, 10326, 10327], tips):
        t[tid] = tip

    # --- 9. Castle development screen -------------------------------------------
    t[10328] = ("Place All", "전체 배치", "一括配置")
    t[10329] = ("Remove All", "전체 해제", "一括解除")
    t[10330] = (
        "Remove every defender?\nHalf of their price will be refunded.",
        "모든 수비병을 해제하시겠습니까?\n비용의 절반이 환불됩니다.",
        "守備兵をすべて解除しますか？\n費用の半分が返還されます。",
    )
    t[10331] = (
        "Place %s on every free tower?\nCost: %d War Funds",
        "빈 탑 전체에 %s 유닛을 배치하시겠습니까?\n비용: 군자금 %d",
        "空いている塔すべてに%sを配置しますか？\n費用：軍資金 %d",
    )
    t[10332] = (
        "Repair the castle?\nCost: %d War Funds",
        "성을 수리하시겠습니까?\n비용: 군자금 %d",
        "城を修理しますか？\n費用：軍資金 %d",
    )
    t[10333] = ("War Funds per day: %d ~ %d\n", "일일 군자금: %d ~ %d\n", "1日の軍資金：%d～%d\n")
    t[10334] = ("Ether per day: %d ~ %d\n", "일일 에테르: %d ~ %d\n", "1日のエーテル：%d～%d\n")
    t[10335] = ("Ether per Orb: %.2f", "오브당 에테르: %.2f", "オーブ1個あたりのエーテル：%.2f")
    t[10336] = NOT_ENOUGH_AP
    t[10337] = ("Not enough Orbs.", "오브가 부족합니다.", "オーブが足りません。")
    t[10338] = NOT_ENOUGH_FUNDS
    t[10339] = (
        "Demolish this building?\nNothing will be refunded.",
        "이 건물을 철거하시겠습니까?\n비용은 환불되지 않습니다.",
        "この建物を取り壊しますか？\n費用は返還されません。",
    )
    t[10340] = (
        "Trains %s. Each level of this building raises their level by one.",
        "%s 유닛을 육성합니다. 건물 레벨이 오를 때마다 유닛 레벨이 1 오릅니다.",
        "%sを育成します。建物のレベルが上がるごとに、ユニットのレベルが1上がります。",
    )
    t[10341] = (
        "Adds towers to the castle and raises its durability.",
        "성의 탑이 늘어나고 내구도가 올라갑니다.",
        "城の塔が増え、耐久度が上がります。",
    )
    t[10342] = (
        "Produces more ether every day and improves the Orb exchange rate.",
        "매일 얻는 에테르가 늘어나고 오브 교환 비율이 좋아집니다.",
        "毎日のエーテル産出量が増え、オーブの交換レートが良くなります。",
    )
    t[10343] = ("Brings in War Funds every day.", "매일 군자금 수입을 얻습니다.", "毎日、軍資金の収入が得られます。")
    t[10344] = (
        "Travelling heroes stop here. Meet them and win them over.",
        "여행 중인 영웅들이 들르는 곳입니다. 영웅을 만나 동료로 삼으세요.",
        "旅の英雄が立ち寄る場所です。英雄と出会い、仲間に迎えましょう。",
    )
    t[10345] = (
        "Not enough War Funds for the repair.",
        "수리에 필요한 군자금이 부족합니다.",
        "修理に必要な軍資金が足りません。",
    )
    t[10346] = (
        "Not enough War Funds to place them all.",
        "전체 배치에 필요한 군자금이 부족합니다.",
        "一括配置に必要な軍資金が足りません。",
    )
    t[10347] = LINE_BUILDINGS["attack"]
    t[10348] = LINE_BUILDINGS["range"]
    t[10349] = LINE_BUILDINGS["dex"]
    t[10350] = LINE_BUILDINGS["magic"]

    # --- 10. Option window -------------------------------------------------------
    t[10351] = ("Resume", "계속하기", "ゲームに戻る")
    t[10352] = ("To Title", "타이틀로", "タイトルへ")
    t[10353] = ("To World Map", "월드맵으로", "ワールドマップへ")
    t[10354] = ("Paused", "일시 정지", "一時停止中")
    t[10355] = (
        "Return to the world map?\nThis castle will be saved.",
        "월드맵으로 돌아가시겠습니까?\n성의 상태는 저장됩니다.",
        "ワールドマップに戻りますか？\n城の状態は保存されます。",
    )
    t[10356] = (
        "Retreat and return to the title?\nThe battle will count as a defeat.",
        "후퇴하고 타이틀로 돌아가시겠습니까?\n이 전투는 패배로 처리됩니다.",
        "撤退してタイトルに戻りますか？\nこの戦闘は敗北扱いになります。",
    )
    t[10357] = ("Return to the title screen?", "타이틀 화면으로 돌아가시겠습니까?", "タイトル画面に戻りますか？")

    # --- 11. Rank-up and nations -------------------------------------------------
    t[10358] = (
        "Rank up!\nDaily action points %d → %d",
        "계급이 올랐습니다!\n하루 최대 행동력 %d → %d",
        "階級が上がりました！\n1日の最大行動力 %d → %d",
    )
    t[10359] = ("\nFormation boards %d → %d", "\n편성판 %d → %d", "\n編成ボード %d → %d")
    t[10360] = NATION_NAMES[1]
    t[10361] = NATION_NAMES[2]
    t[10362] = NATION_NAMES[3]
    t[10363] = ("%s has been destroyed!", "%s이 멸망했습니다!", "%sが滅亡しました！")

    # --- 12. Prologue --------------------------------------------------------------
    en_n, kr_n, jp_n = _prologue_nations(0), _prologue_nations(1), _prologue_nations(2)
    t[10364] = (
        "Long ago, the whole land answered to the great fortress of Ambervault.",
        "아주 먼 옛날, 대륙은 거대한 요새 앰버볼트 아래 하나였다.",
        "遥か昔、大陸は巨大な要塞アンバーヴォルトのもとに一つだった。",
    )
    t[10365] = (
        "When its last king died without an heir, the realm broke into three nations.",
        "마지막 왕이 후계자 없이 세상을 떠나자, 왕국은 세 나라로 갈라졌다.",
        "最後の王が世継ぎを残さずに世を去ると、王国は三つの国に分かれた。",
    )
    t[10366] = (
        "%s, %s and %s have fought over its castles ever since." % en_n,
        "%s, %s, %s는 그날 이후 성을 두고 끝없이 싸워 왔다." % kr_n,
        "%s、%s、%sは、それ以来ずっと城を奪い合ってきた。" % jp_n,
    )
    t[10367] = (
        "In the lawless lands between them, monsters took the abandoned strongholds.",
        "주인을 잃은 성채들은 어느새 몬스터의 소굴이 되었다.",
        "主を失った城砦には、いつしか魔物が棲みつくようになった。",
    )
    t[10368] = (
        "Now a new commander rises, with a handful of castles and a dream of peace.",
        "이제 몇 개의 성과 평화를 향한 꿈을 품은 새로운 지휘관이 일어선다.",
        "今、わずかな城と平和への志を胸に、新たな指揮官が立ち上がる。",
    )
    t[10369] = (
        "Unite all 41 castles and end the age of war.",
        "41개의 성을 모두 통일하고 전란의 시대를 끝내라.",
        "41の城をすべて統一し、戦乱の時代に終止符を打て。",
    )

    # --- 13. Pub -------------------------------------------------------------------
    t[10370] = ("Talk (%d AP)", "대화하기 (행동력 %d)", "話す（行動力 %d）")
    t[10371] = ("Ask to Join (%d AP)", "영입 제안 (행동력 %d)", "仲間に誘う（行動力 %d）")
    t[10372] = ("Buy a Beer (300 War Funds)", "맥주 사기 (군자금 300)", "ビールをおごる（軍資金 300）")
    t[10373] = (
        "There are no heroes in this pub today.",
        "오늘은 이 선술집에 영웅이 없습니다.",
        "今日はこの酒場に英雄はいません。",
    )
    t[10374] = (
        "New battle condition learnt:\n%s",
        "새로운 전투 조건을 배웠습니다:\n%s",
        "新しい戦闘条件を習得しました：\n%s",
    )
    t[10375] = ("Affinity +%d", "호감도 +%d", "好感度 +%d")
    t[10376] = NOT_ENOUGH_AP
    t[10377] = NOT_ENOUGH_FUNDS
    t[10378] = (
        "The hero doesn't trust you enough yet.",
        "아직 영웅의 신뢰를 충분히 얻지 못했습니다.",
        "まだ英雄からの信頼が足りません。",
    )
    t[10379] = (
        "Answer five questions. Get three right and the hero will join you.\nTake the test?",
        "다섯 가지 질문에 답하세요. 세 개 이상 맞히면 영웅이 합류합니다.\n시험을 시작하시겠습니까?",
        "5つの質問に答えてください。3問以上正解すると英雄が仲間になります。\n始めますか？",
    )
    t[10380] = ("Correct!", "정답!", "正解！")
    t[10381] = ("Wrong...", "오답...", "不正解…")
    t[10382] = ("%s has joined your army!", "%s 님이 아군에 합류했습니다!", "%sが仲間になりました！")
    t[10383] = (
        "The hero decided not to join you.",
        "영웅은 합류하지 않기로 했습니다.",
        "英雄は仲間になりませんでした。",
    )
    t[10384] = NOT_ENOUGH_AP

    # --- 14. Store -------------------------------------------------------------------
    t[10385] = ("Buy", "구매", "購入")
    t[10386] = (
        "You received %d War Funds and %d bonus Orbs!",
        "구매 완료!\n군자금 +%d, 보너스 오브 +%d",
        "購入完了！\n軍資金 +%d、ボーナスオーブ +%d",
    )
    t[10387] = (
        "You received %d Orbs and %d bonus War Funds!",
        "구매 완료!\n오브 +%d, 보너스 군자금 +%d",
        "購入完了！\nオーブ +%d、ボーナス軍資金 +%d",
    )

    # --- 15. Save slots ----------------------------------------------------------------
    t[10388] = (
        "A proud kingdom, heir to the old realm, rich in gold and loyal soldiers.\n\n"
        "Start: 5 castles, 15000 War Funds, 3000 Orbs\nDifficulty: Easy",
        "옛 왕가의 정통을 잇는 자부심 높은 왕국. 풍부한 재력과 충성스러운 군대를 갖추고 있다.\n\n"
        "시작: 성 5개, 군자금 15000, 오브 3000\n난이도: 쉬움",
        "古き王家の正統を受け継ぐ誇り高き王国。豊かな財力と忠実な兵を持つ。\n\n"
        "初期：城5つ、軍資金15000、オーブ3000\n難易度：やさしい",
    )
    t[10389] = (
        "A stubborn federation of forest towns, squeezed between two rivals.\n\n"
        "Start: 6 castles, 7000 War Funds, 1400 Orbs\nDifficulty: Normal",
        "두 강국 사이에 낀 숲속 도시들의 연합. 끈질기고 강인한 백성들이 산다.\n\n"
        "시작: 성 6개, 군자금 7000, 오브 1400\n난이도: 보통",
        "二つの強国に挟まれた森の都市連合。粘り強くたくましい民が暮らす。\n\n"
        "初期：城6つ、軍資金7000、オーブ1400\n難易度：ふつう",
    )
    t[10390] = (
        "A small, fierce empire of fire and iron, with enemies on every side.\n\n"
        "Start: 4 castles, 5000 War Funds, 800 Orbs\nDifficulty: Hard",
        "불과 철로 세워진 작지만 사나운 제국. 사방이 적으로 둘러싸여 있다.\n\n"
        "시작: 성 4개, 군자금 5000, 오브 800\n난이도: 어려움",
        "炎と鉄から生まれた、小さくも猛き帝国。四方を敵に囲まれている。\n\n"
        "初期：城4つ、軍資金5000、オーブ800\n難易度：むずかしい",
    )
    from names import NATION_CARD_NAMES
    t[10391] = NATION_CARD_NAMES[1]
    t[10392] = NATION_CARD_NAMES[2]
    t[10393] = NATION_CARD_NAMES[3]
    t[10394] = ("Delete this save data?", "이 저장 데이터를 삭제하시겠습니까?", "このセーブデータを削除しますか？")
    t[10395] = ("Delete", "삭제", "削除")
    t[10396] = (
        "Start a new campaign as %s?",
        "%s으로 새 게임을 시작하시겠습니까?",
        "%sで新しいゲームを始めますか？",
    )
    t[10397] = (
        "Your nation has fallen.\nStart over? Your War Funds and Orbs are kept.",
        "나라가 멸망했습니다.\n다시 시작하시겠습니까? 군자금과 오브는 유지됩니다.",
        "国が滅亡しました。\n最初からやり直しますか？軍資金とオーブは引き継がれます。",
    )
    t[10398] = (
        "You have united the land!\nStart a new campaign? Your War Funds and Orbs are kept, and you earn one more clear star.",
        "대륙을 통일했습니다!\n새 게임을 시작하시겠습니까? 군자금과 오브는 유지되며, 클리어 별이 하나 늘어납니다.",
        "大陸を統一しました！\n新たなゲームを始めますか？軍資金とオーブは引き継がれ、クリアの星が1つ増えます。",
    )

    # --- 16. Title: cloud and exit --------------------------------------------------------
    t[10400] = (
        "Saving to the cloud...\n[%d / 13 (%d",
        "클라우드에 저장하는 중...\n[%d / 13 (%d",
        "クラウドに保存中…\n[%d / 13 (%d",
    )
    t[10401] = (
        "Loading from the cloud...\n[%d / 13 (%d",
        "클라우드에서 불러오는 중...\n[%d / 13 (%d",
        "クラウドから読み込み中…\n[%d / 13 (%d",
    )
    t[10402] = ("Quit the game?", "게임을 종료하시겠습니까?", "ゲームを終了しますか？")
    t[10403] = (
        "Saving to the cloud.\nPlease wait...",
        "클라우드에 저장합니다.\n잠시 기다려 주세요...",
        "クラウドに保存しています。\nしばらくお待ちください…",
    )
    t[10404] = (
        "Loading from the cloud.\nPlease wait...",
        "클라우드에서 불러옵니다.\n잠시 기다려 주세요...",
        "クラウドから読み込んでいます。\nしばらくお待ちください…",
    )
    t[10405] = (
        "Save all data to the cloud?",
        "모든 데이터를 클라우드에 저장하시겠습니까?",
        "すべてのデータをクラウドに保存しますか？",
    )
    t[10406] = (
        "Load the cloud data?\nThe saves on this device will be overwritten.",
        "클라우드 데이터를 불러오시겠습니까?\n이 기기의 저장 데이터를 덮어쓰게 됩니다.",
        "クラウドのデータを読み込みますか？\nこの端末のセーブデータは上書きされます。",
    )

    # --- 21. World map ---------------------------------------------------------------------
    t[10677] = ("Upgrade All", "전체 업그레이드", "一括強化")
    t[10678] = (
        "Arrange your army in Formation first!",
        "먼저 부대 편성에서 유닛을 배치하세요!",
        "まずは編成画面で部隊を配置しましょう！",
    )
    t[10679] = ("Castles under attack: %d", "공격받는 아군 성: %d곳", "攻撃を受けている城：%d")
    t[10680] = (
        "No action points left.\nEnd the day!",
        "행동력이 없습니다.\n하루를 마치세요!",
        "行動力がありません。\n1日を終えましょう！",
    )
    t[10681] = ("Expected income: %d ~ %d", "예상 수입: %d ~ %d", "予想収入：%d～%d")
    t[10682] = (
        "Some of your castles are under attack. Castles you do not defend will fall.\nEnd the day anyway?",
        "공격받는 성이 있습니다. 방어하지 않은 성은 함락됩니다.\n그래도 하루를 마치시겠습니까?",
        "攻撃を受けている城があります。防衛しなかった城は陥落します。\nそれでも1日を終えますか？",
    )
    t[10683] = ("End the day?", "하루를 마치시겠습니까?", "1日を終えますか？")
    t[10684] = (
        "You are almost out of action points.\nEnd the day?",
        "행동력이 얼마 남지 않았습니다.\n하루를 마치시겠습니까?",
        "行動力が残りわずかです。\n1日を終えますか？",
    )
    t[10685] = (
        "Choose a neighbouring castle to invade.",
        "침공할 인접한 성을 선택하세요.",
        "侵攻する隣の城を選んでください。",
    )
    t[10686] = (
        "Choose one of your castles to send ether and heroes to.",
        "에테르와 영웅을 보낼 아군 성을 선택하세요.",
        "エーテルと英雄を送る自国の城を選んでください。",
    )
    t[10687] = (
        "Upgrade all buildings?\nCost: %d War Funds, %d action points",
        "모든 건물을 업그레이드하시겠습니까?\n비용: 군자금 %d, 행동력 %d",
        "すべての建物を強化しますか？\n費用：軍資金 %d、行動力 %d",
    )
    t[10688] = ("%d day(s)", "%d일", "%d日")
    t[10689] = (
        "Invade this castle?\n(%d action points)",
        "이 성을 침공하시겠습니까?\n(행동력 %d 소모)",
        "この城に侵攻しますか？\n（行動力 %d を消費）",
    )
    t[10690] = (
        "Defend this castle against the attack?",
        "이 성을 방어하시겠습니까?",
        "この城を防衛しますか？",
    )
    # English takes (ether, from, to, days); Korean and Japanese (from, to, ether, days).
    t[10691] = (
        "%d ether sent from %s to %s.\nArrives in %d day(s).",
        "%s → %s\n에테르 %d 수송 출발! (%d일 후 도착)",
        "%sから%sへエーテル%dを輸送します。\n（%d日後に到着）",
    )
    # English (names, from, to, days); Korean and Japanese (from, to, names, days).
    t[10692] = (
        "%s set out from %s to %s.\nArrives in %d day(s).",
        "%s → %s\n영웅 %s 이동 출발! (%d일 후 도착)",
        "%sから%sへ、%sが出発しました。\n（%d日後に到着）",
    )
    # English (ether, names, from, to, days); Korean and Japanese (from, to, ether, names, days).
    t[10693] = (
        "%d ether and %s set out from %s to %s.\nArrives in %d day(s).",
        "%s → %s\n에테르 %d, 영웅 %s 수송 출발! (%d일 후 도착)",
        "%sから%sへ、エーテル%dと%sが出発しました。\n（%d日後に到着）",
    )
    t[10694] = ("Under attack!", "공격받는 중!", "攻撃を受けています！")

    # --- 20. Transport report ---------------------------------------------------------------
    t[10674] = (
        "A transport from %s has arrived.\n",
        "%s에서 보낸 수송대가 도착했습니다.\n",
        "%sからの輸送隊が到着しました。\n",
    )
    t[10675] = ("Ether %d (+%d)\n", "에테르 %d (+%d)\n", "エーテル %d（+%d）\n")
    t[10676] = ("Heroes: ", "영웅: ", "英雄：")

    # --- 23. Castle extras, macro copy, notices -----------------------------------------------
    t[10736] = (
        "With War Funds: %d day(s) / Action points: %d",
        "군자금 사용 시 %d일 소요 / 행동력 %d",
        "軍資金使用時：%d日で完成 / 行動力 %d",
    )
    t[10737] = ("Copy", "복사", "コピー")
    t[10738] = ("Paste", "붙여넣기", "貼り付け")
    trait = ("Castle trait: ", "성 특성: ", "城の特性：")
    lv = ((" level +%d"), (" 레벨 +%d"), ("のレベル +%d"))
    for tid, building, bonus in (
        (10739, MARKET, 1),
        (10740, DEFENCE_BUILDING, 3),
        (10741, ETHER_BUILDING, 1),
        (10742, LINE_BUILDINGS["attack"], 1),
        (10743, LINE_BUILDINGS["range"], 1),
        (10744, LINE_BUILDINGS["dex"], 1),
        (10745, LINE_BUILDINGS["magic"], 1),
    ):
        t[tid] = tuple(trait[k] + building[k] + (lv[k] % bonus) for k in range(3))
    t[10746] = ("Daily bonus: 100 Orbs!", "출석 보상: 오브 100개!", "ログインボーナス：オーブ100個！")
    t[10747] = ("New units unlocked!\n", "새로운 유닛이 해금되었습니다!\n", "新しいユニットが解放されました！\n")
    t[10748] = ("Building", "건설 중", "建設中")
    t[10749] = ("%d day(s)", "%d일 남음", "残り%d日")
    t[10750] = (
        "Drag the slider to exchange Orbs for ether.",
        "슬라이더를 움직여 오브를 에테르로 교환하세요.",
        "スライダーを動かして、オーブをエーテルに交換します。",
    )
    t[10751] = ("Please wait...", "잠시 기다려 주세요...", "しばらくお待ちください…")
    t[10752] = (
        "Watch a video to get free Orbs?",
        "동영상을 보고 무료 오브를 받으시겠습니까?",
        "動画を見て、無料でオーブを受け取りますか？",
    )
    t[10753] = (
        "Thanks for watching!\nYou got 50 Orbs.",
        "시청해 주셔서 감사합니다!\n오브 50개를 받았습니다.",
        "ご視聴ありがとうございました！\nオーブ50個を獲得しました。",
    )
    t[10754] = (
        "Thanks for watching!\nYou got 30 Orbs.",
        "시청해 주셔서 감사합니다!\n오브 30개를 받았습니다.",
        "ご視聴ありがとうございました！\nオーブ30個を獲得しました。",
    )
    return t
