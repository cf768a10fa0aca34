/*
 * Runs the conversation with a hero in the pub: small talk that may teach a macro, buying beer,
 * and a quiz that decides whether the hero joins. Talk and beer raise standPoint on
 * currentHeroInfo, and scoutCallback weighs that figure plus a share for rank against
 * recruitStandPoint before it offers the quiz. Control then runs from pop_scoutStartCallback
 * through answerCallback, once per question, to endScout. talkState follows this path, and
 * cancelCallback reads it to decide how far to step back. Talking, drinking, scouting and
 * answering go through beginAction, which turns a click away while an earlier one is still busy.
 */
#include <algorithm>

#include "army/HeroCardListLayer.h"
#include "army/PubScene.h"
#include "core/DataManager.h"
#include "core/HeroCard.h"
#include "core/MacroNames.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"
#include "shell/AchievementIds.h"
#include "shell/NativeUtils.h"
#include "shell/PopupLayer.h"

namespace {

constexpr const char* kClick = "sound/se_click1.wav";
constexpr const char* kCancelSound = "sound/se_cancel.wav";
constexpr const char* kBeerNow = "sound/se_beer2.wav";
constexpr const char* kBeerLater = "sound/se_beer.wav";

// Ids for getLocalStringData. The texts of kMacroLearnt, kGain and kJoined are templates, so their
// placeholders must agree with the argument kinds listed where formatChecked is called: a string,
// an integer and a string.
constexpr int kMacroLearnt = 10374;
constexpr int kGain = 10375;
constexpr int kNoTalkAP = 10376;
constexpr int kNoBeerFunds = 10377;
constexpr int kRefusesTest = 10378;
constexpr int kOfferTest = 10379;
constexpr int kRight = 10380;
constexpr int kWrong = 10381;
constexpr int kJoined = 10382;
constexpr int kNotJoined = 10383;
constexpr int kNoTestAP = 10384;
constexpr int kCancelText = 10040;
constexpr int kOkText = 10041;

const engine::Color3B kNoticeColour{255, 160, 160};
const engine::Color3B kGoodColour{162, 255, 0};
const engine::Color3B kBadColour{255, 125, 0};

// Every condition code but the empty row and the five every player starts
// with, in code order.
const std::vector<int>& learnableConditions() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The bounds are exclusive: a range running from 10104 to 10108 would add 10106,
    // 10107 and 10108.
    static const std::vector<int> codes = [] {
        std::vector<int> out;
        for (const MacroNames::Range& range : MacroNames::kRanges)
            for (int code = range.first; code <= range.last; ++code)
                if (code > 10105 && code < 20000) out.push_back(code);
        return out;
    }();
    return codes;
}

// Greys out the pressed button so that a second tap cannot run the same popup callback again. A
// null sender, or one that is not a menu item, is ignored.
void disable(engine::Ref* sender) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
}

}  // namespace

// Takes the action lock and restarts its cooldown count. False means the click must be dropped
// without any effect. A caller that returns early after a true result leaves the lock taken, so
// refusals such as too few points are held back just like completed actions.
bool PubScene::beginAction() {
    if (actionBusy) return false;
    actionBusy = true;
    actionCooldown = 0;
    engine::AudioEngine::playEffect(kClick);
    return true;
}

void PubScene::sayLine(const std::string& line) { dialogStartString(line); }

void PubScene::sayGreeting() {
    const HeroDialog* dialog = currentDialog();
    if (!dialog) return;
    int pick = engine::Random::shared().randInt(0, static_cast<int>(dialog->greetings.size()) - 1);
    sayLine(dialog->greetings[pick]);
}

void PubScene::showNotice(int textId) {
    auto* notice = PopupLayer::showPopLayer(_dataManager->getLocalStringData(textId), 1.0f, kNoticeColour);
    if (!notice) return;
    notice->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(notice, 1000);
}

void PubScene::showGain(int gain) {
    std::string text =
        engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kGain), {engine::ArgKind::Int}, {gain});
    auto* toast = PopupLayer::showNotiPopLayer(text, 1.0f, kGoodColour, false);
    if (!toast) return;
    toast->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(toast, 1000);
}

// pubPopup tracks one popup at a time, so the earlier one is removed before the pointer is
// overwritten. The callback has to close the popup itself through removePop, as the ones passed in
// this code do.
void PubScene::openResultPopup(const std::string& text, void (PubScene::*callback)(engine::Ref*)) {
    removePop();
    pubPopup = PopupLayer::showPopLayer(text, _dataManager->getLocalStringData(kOkText),
                                        engine::menuCallback(this, callback), true);
    if (!pubPopup) return;
    pubPopup->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(pubPopup, 1000);
}

// --- talk ----------------------------------------------------------------------------

void PubScene::talkCallback(engine::Ref* /*sender*/) {
    // The pointers are tested before beginAction, so a click with no hero chosen neither plays the
    // sound nor takes the lock.
    if (!currentHero || !currentHeroInfo || !beginAction()) return;
    int ap = _userData->getEffectAPSalePointInCastle(castleNo(), kTalkAP);
    if (_userData->activePoint < ap) {
        showNotice(kNoTalkAP);
        return;
    }
    // A code of 0 means nothing was learnt: the hero makes small talk and standPoint grows by the
    // drawn gain. Any other code has already been stored for the player, and that visit adds no
    // standPoint. The active points are spent either way.
    int code = getNewBattleMacro(HeroCard::getStandPointByRankGrade(_userData->rankGrade) + currentHeroInfo->standPoint);
    _userData->consumeActivePoint(ap);
    const HeroDialog* dialog = currentDialog();
    if (code == 0) {
        if (dialog) sayLine(dialog->dialog[engine::Random::shared().randInt(0, 4)]);
        int gain = engine::Random::shared().randInt(2, 6);
        currentHeroInfo->standPoint += gain;
        showGain(gain);
        return;
    }
    if (dialog) sayLine(dialog->giveToMacro);
    std::string text = engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kMacroLearnt),
                                                        {engine::ArgKind::String}, {MacroNames::getMacroName(code)});
    openResultPopup(text, &PubScene::pop_cancelCallback);
}

// Two draws must succeed. The first passes more often as points grow, and is certain once they
// reach kMacroDrawCeiling. The second picks a code evenly from the learnable ones and yields 0 if
// it is already owned, so new macros get rarer as the collection fills. The owned list is kept
// sorted and free of duplicates.
int PubScene::getNewBattleMacro(int points) {
    engine::Random& random = engine::Random::shared();
    if (points < random.randInt(0, kMacroDrawCeiling)) return 0;
    const std::vector<int>& learnable = learnableConditions();
    int code = learnable[random.randInt(0, static_cast<int>(learnable.size()) - 1)];
    std::vector<int>& owned = _userData->battleMacros;
    if (std::find(owned.begin(), owned.end(), code) != owned.end()) return 0;
    owned.push_back(code);
    std::sort(owned.begin(), owned.end());
    return code;
}

// --- beer -----------------------------------------------------------------------------

void PubScene::drinkCallback(engine::Ref* /*sender*/) {
    if (!currentHero || !currentHeroInfo || !beginAction()) return;
    if (_userData->warFunds < kBeerPrice) {
        showNotice(kNoBeerFunds);
        return;
    }
    const HeroDialog* dialog = currentDialog();
    // The limit is tested before any money moves, so a refused beer costs nothing. With a limit of
    // 3, a hero at count 2 accepts and goes to 3, and the next offer is declined.
    if (currentHero->beerCount >= currentHero->beerLimit) {
        if (dialog) sayLine(dialog->NoThanks);
        return;
    }
    if (dialog) sayLine(dialog->ThanksToBeer);
    _userData->warFunds -= kBeerPrice;
    currentHero->beerCount += 1;
    // The count is kept in two records, the hero shown and the hero's info, and both must change
    // together.
    currentHeroInfo->beerCount = currentHero->beerCount;
    engine::AudioEngine::playEffect(kBeerNow);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                       engine::CallFunc::create([] { engine::AudioEngine::playEffect(kBeerLater); })));
    int gain = engine::Random::shared().randInt(8, 20);
    currentHeroInfo->standPoint += gain;
    showGain(gain);
}

// --- asking to join and the test ------------------------------------------------------

void PubScene::scoutCallback(engine::Ref* /*sender*/) {
    if (!currentHero || !currentHeroInfo || !beginAction()) return;
    const HeroDialog* dialog = currentDialog();
    int points = currentHeroInfo->standPoint + HeroCard::getStandPointByRankGrade(_userData->rankGrade);
    // Rank can make up for little acquaintance, since only the sum counts: standPoint 40 with a
    // rank share of 25 gives 65, enough for a recruitStandPoint of 65 but not of 66.
    if (points < currentHero->recruitStandPoint) {
        if (dialog) sayLine(dialog->refusal);
        showNotice(kRefusesTest);
        return;
    }
    if (dialog) sayLine(dialog->readyToTest);
    removePop();
    pubPopup = PopupLayer::showPopLayer(_dataManager->getLocalStringData(kOfferTest),
                                        _dataManager->getLocalStringData(kCancelText),
                                        _dataManager->getLocalStringData(kOkText),
                                        engine::menuCallback(this, &PubScene::pop_cancelCallback),
                                        engine::menuCallback(this, &PubScene::pop_scoutStartCallback), true, true);
    if (!pubPopup) return;
    pubPopup->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
    addChild(pubPopup, 1000);
}

void PubScene::pop_cancelCallback(engine::Ref* sender) {
    disable(sender);
    engine::AudioEngine::playEffect(kClick);
    removePop();
    sayGreeting();
}

// Draws until an id turns up that has not been asked in this test. An id without a record is also
// marked as asked, so it is logged once and skipped afterwards. The attempt limit keeps the loop
// finite when the general questions run out, and the result is then 0.
int PubScene::drawGeneralQuestion() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int id = engine::Random::shared().randInt(1, kGeneralQuestions);
        if (std::find(askedQuestions.begin(), askedQuestions.end(), id) != askedQuestions.end()) continue;
        if (_dataManager->heroQuestionMap.count(id) == 0) {
            engine::logError("PubScene: question %d has no record; another is asked", id);
            askedQuestions.push_back(id);
            continue;
        }
        askedQuestions.push_back(id);
        return id;
    }
    return 0;
}

int PubScene::checkedQuestion(int id) {
    if (_dataManager->heroQuestionMap.count(id)) return id;
    engine::logError("PubScene: question %d has no record; a general question is asked", id);
    return drawGeneralQuestion();
}

// The price is charged here, after the player confirms, and not when the test is offered. Counters
// and askedQuestions are reset before the first question is drawn, because drawGeneralQuestion
// skips whatever is still in that list.
void PubScene::pop_scoutStartCallback(engine::Ref* sender) {
    disable(sender);
    engine::AudioEngine::playEffect(kClick);
    removePop();
    if (!currentHero) return;
    int ap = _userData->getEffectAPSalePointInCastle(castleNo(), kTestAP);
    if (_userData->activePoint < ap) {
        showNotice(kNoTestAP);
        sayGreeting();
        return;
    }
    _userData->consumeActivePoint(ap);
    showTalkMenu(false);
    questionNumber = 1;
    correctCount = 0;
    askedQuestions.clear();
    setAnswerString(drawGeneralQuestion());
    showAnswerMenu(true);
    talkState = TalkTesting;
}

void PubScene::setAnswerString(int id) {
    questionId = id;
    auto it = _dataManager->heroQuestionMap.find(id);
    if (it == _dataManager->heroQuestionMap.end()) {
        dialogStartString("");
        return;
    }
    dialogStartString(it->second.question);
    for (int k = 0; k < 4; ++k)
        insertBtnTitle(answerButtons[k], engine::TextUtils::format("%d. ", k + 1) + it->second.answers[k],
                       engine::Color3B(245, 234, 199));
}

void PubScene::answerCallback(engine::Ref* sender) {
    if (!currentHero || !beginAction()) return;
    int correct = 0;
    // The id decides where the right answer is kept. The hero's own questions lie above
    // kGeneralQuestions and take it from questionAnswers, with question 3 at index 0 and question
    // 4 at index 1. A general question standing in for a missing one falls to the other branch and
    // is marked by its own record.
    if (questionId > kGeneralQuestions) {
        size_t index = static_cast<size_t>(std::max(0, questionNumber - 3));
        if (index < currentHero->questionAnswers.size()) correct = currentHero->questionAnswers[index];
    } else {
        auto it = _dataManager->heroQuestionMap.find(questionId);
        if (it != _dataManager->heroQuestionMap.end()) correct = it->second.correctAnswer;
    }
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A button's tag is its answer number, so the sender must be a node for the answer to count as
    // right.
    bool right = item && item->getTag() == correct;
    if (right) ++correctCount;
    auto* toast = PopupLayer::showNotiPopLayer(_dataManager->getLocalStringData(right ? kRight : kWrong), 1.0f,
                                               right ? kGoodColour : kBadColour, true);
    if (toast) {
        toast->setPosition(_visible.width / 2 + _origin.x, _visible.height / 2 + _origin.y);
        addChild(toast, 1000);
    }

    if (questionNumber >= kTestQuestions) {
        showAnswerMenu(false);
        const HeroDialog* dialog = currentDialog();
        if (correctCount >= kPassMark) {
            if (dialog) sayLine(dialog->accept);
            openResultPopup(engine::TextUtils::formatChecked(_dataManager->getLocalStringData(kJoined),
                                                             {engine::ArgKind::String}, {currentHero->name}),
                            &PubScene::pop_endScoutSuccessCallback);
        } else {
            if (dialog) sayLine(dialog->refusal);
            openResultPopup(_dataManager->getLocalStringData(kNotJoined), &PubScene::pop_endScoutFailCallback);
        }
        return;
    }
    ++questionNumber;
    // Questions 1 and 2 are general, and from the third on the hero's own list is used. A list
    // that is too short gives id 0, which checkedQuestion replaces with a general question if it
    // has no record.
    if (questionNumber >= 3) {
        size_t index = static_cast<size_t>(questionNumber - 3);
        int id = index < currentHero->questionIds.size() ? currentHero->questionIds[index] : 0;
        setAnswerString(checkedQuestion(id));
    } else {
        setAnswerString(drawGeneralQuestion());
    }
}

// Shared ending of a finished test. The hero leaves the pub list whether or not the player passed;
// only a pass changes the nation and moves the achievements on. heroId is read first because
// removeCurrentHero comes before the end.
void PubScene::endScout(engine::Ref* sender, bool recruited) {
    disable(sender);
    engine::AudioEngine::playEffect(kClick);
    removePop();
    if (!currentHero) return;
    int heroId = currentHero->heroId;
    // The nation is set before reflashMyHeroList, so the recruit already belongs to the player
    // when myHeroCount is read for the achievement.
    if (recruited && currentHeroInfo) currentHeroInfo->nation = _dataManager->myNation;
    if (heroList) heroList->removeAndSortHeroList(heroId);
    removeCurrentHero();
    talkState = TalkChoosing;
    if (!recruited) return;
    NativeUtils::unlockAchievement(AchievementIds::kFirstRecruit);
    _userData->reflashMyHeroList();
    NativeUtils::stepAchievement(AchievementIds::kAllHeroes, _userData->myHeroCount, AchievementIds::kAllHeroesTotal);
    // A recruit who cuts the price of action points changes the titles at once.
    refreshTalkTitles();
}

void PubScene::pop_endScoutSuccessCallback(engine::Ref* sender) { endScout(sender, true); }

void PubScene::pop_endScoutFailCallback(engine::Ref* sender) { endScout(sender, false); }

// Steps back one level: from the test to the talk menu, or from the talk to choosing a hero.
// Leaving a test does not give back the active points paid for it. This skips beginAction, so it
// also works while an action is busy.
void PubScene::cancelCallback(engine::Ref* /*sender*/) {
    engine::AudioEngine::playEffect(kCancelSound);
    if (talkState == TalkTesting) {
        showTalkMenu(true);
        showAnswerMenu(false);
        talkState = TalkTalking;
        sayGreeting();
    } else if (talkState == TalkTalking) {
        removeCurrentHero();
        talkState = TalkChoosing;
    }
}
