/*
 * Exercises the short-lived visuals and sounds a battle board produces, judging them by the child
 * nodes they leave on the board and by the audio requests recorded. Each test first needs
 * quietBoard() to succeed, then calls a drawing method, picks the new node out by its texture or
 * as the last child, and steps the clock at 60 frames a second to see it move, stop or go. Most
 * effects remove themselves when done, so a test that reads a node after that point holds its own
 * reference first.
 */
#include <algorithm>
#include <cmath>

#include "BoardFixture.h"
#include "engine/2d/Label.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "support/NodeFinder.h"

namespace board_test {
namespace {

using engine::Vec2;

// Returns borrowed pointers in the order of the child list, as a snapshot: a sprite that lands
// later is not taken out of the result, so the tests ask again after stepping. The cast skips
// labels and particles, and the texture check guards sprites that have none.
std::vector<engine::Sprite*> spritesOf(const BattleBoard& b, const std::string& texture) {
    std::vector<engine::Sprite*> out;
    for (engine::Node* n : b.getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(n))
            if (s->getTexture() && s->getTexture()->getPath() == texture) out.push_back(s);
    return out;
}

TEST_F(BoardTest, SoundWindowStartsThreeAndCountsEveryRequest) {
    ASSERT_TRUE(quietBoard());
    engine::AudioEngine::clearRequests();
    stepFrames(1);
    board->soundEvent(0.2f);
    for (int i = 0; i < 4; ++i) board->playEffectSound("sound/se_hitEffect1.wav");
    // The fourth request is silent but still counted, so soundCount ends at 4 while only three
    // sounds play.
    EXPECT_EQ(effectsPlayed("sound/se_hitEffect1.wav"), 3u);
    EXPECT_EQ(board->soundCount, 4);
    // The 0.2 s window opens again on its own.
    stepSeconds(0.25f);
    board->playEffectSound("sound/se_heal.wav");
    EXPECT_EQ(effectsPlayed("sound/se_heal.wav"), 1u);
    EXPECT_STREQ(BattleBoard::dieSoundOfClass(93), "sound/se_bossDie4.wav");
    EXPECT_STREQ(BattleBoard::dieSoundOfClass(6), "sound/se_soldierDie.wav");
    EXPECT_STREQ(BattleBoard::dieSoundOfClass(40), "sound/se_soldierDie.wav");
    EXPECT_STREQ(BattleBoard::dieSoundOfClass(69), "sound/se_smallBomb03.wav");
}

TEST_F(BoardTest, MissilesNeedALiveTargetAndLandOnTimeEvenWhenItGoes) {
    ASSERT_TRUE(quietBoard());
    Unit* scout = putAt(3, TeamPlayer, centreOf(4, 5));
    Unit* target = putAt(1, TeamEnemy, centreOf(4, 5) + Vec2(950, 0));
    scout->direction = 3;
    scout->target = target;
    // Dead target: nothing is launched.
    target->alive = false;
    // The bolt is refused at launch only. Once in flight it no longer depends on its target, which
    // the removal below shows.
    board->drawBolt(scout, scout);
    EXPECT_TRUE(spritesOf(*board, "ui/arrowSpr.png").empty());
    target->alive = true;
    board->drawBolt(scout, scout);
    ASSERT_EQ(spritesOf(*board, "ui/arrowSpr.png").size(), 1u);
    engine::Sprite* bolt = spritesOf(*board, "ui/arrowSpr.png").front();
    const Vec2 s = scout->getPosition() + Vec2(0, 24) + Vec2(10, 5);
    EXPECT_EQ(bolt->getPosition(), s);
    const Vec2 e = target->getPosition() + Vec2(0, 24);
    // Depth follows the lower end of the flight. Both units stand at the same height, so the end,
    // 24 up, is below the start, 29 up, and decides here.
    EXPECT_EQ(bolt->getLocalZOrder(), static_cast<int>(3000 - std::min(s.y, e.y)));
    // The target leaves in flight; the bolt still lands and goes after 950/950 s.
    board->removeUnit(target);
    // The 950 units take one second, 60 frames: after 59 the bolt is still there, after 61 it is
    // gone.
    stepFrames(59);
    EXPECT_EQ(spritesOf(*board, "ui/arrowSpr.png").size(), 1u);
    stepFrames(2);
    EXPECT_TRUE(spritesOf(*board, "ui/arrowSpr.png").empty());
    EXPECT_EQ(effectsPlayed("sound/se_bowShot.wav"), 1u);
}

TEST_F(BoardTest, ArcsTurnBySixtyToTheRightAndThirtyToTheLeft) {
    ASSERT_TRUE(quietBoard());
    Unit* archer = putAt(2, TeamPlayer, centreOf(6, 5));
    Unit* right = putAt(1, TeamEnemy, centreOf(10, 5));
    archer->target = right;
    archer->direction = 3;
    board->drawArrow(archer, archer);
    engine::Sprite* arrow = spritesOf(*board, "ui/arrowSpr.png").front();
    const Vec2 s = arrow->getPosition();
    const Vec2 e = right->getPosition() + Vec2(0, 24);
    // The arrow to the right starts 60 below this value, so 30 short of the straight angle; the
    // bottle to the left starts at the full 30 beyond it.
    const float a = BattleBoard::getArrowAngle(s, e) + 30.0f;
    EXPECT_FLOAT_EQ(arrow->getRotation(), a - 60.0f);
    stepFrames(24);  // 0.4 s: landed and gone
    EXPECT_TRUE(spritesOf(*board, "ui/arrowSpr.png").empty());

    Unit* left = putAt(1, TeamEnemy, centreOf(3, 5));
    archer->target = left;
    board->drawBottle(archer, archer);
    engine::Sprite* bottle = spritesOf(*board, "ui/bottle.png").front();
    const float b = BattleBoard::getArrowAngle(bottle->getPosition(), left->getPosition() + Vec2(0, 24)) + 30.0f;
    EXPECT_FLOAT_EQ(bottle->getRotation(), b);
    // Half of the 24-frame flight, so half of the 30 degree turn: 15.
    stepFrames(12);
    EXPECT_NEAR(bottle->getRotation(), b - 15.0f, 0.1f);
    stepFrames(12);
    EXPECT_TRUE(spritesOf(*board, "ui/bottle.png").empty());
    // A rebirth bottle flies to a body that remains.
    left->alive = false;
    archer->currentSkill = 4;
    // A dead target stops drawBolt, but not a bottle thrown with currentSkill 4. The first bottle
    // has already gone, so the one found is new.
    board->drawBottle(archer, archer);
    EXPECT_EQ(spritesOf(*board, "ui/bottle.png").size(), 1u);
}

TEST_F(BoardTest, SheetEffectsCutTheirFramesRepeatAndGo) {
    ASSERT_TRUE(quietBoard());
    engine::Sprite* smoke = board->drawEffect(EffectSmoke, Vec2(100, 100), 77.9f, 1, 2.0f, 1.0f, 0.5f);
    ASSERT_TRUE(smoke);
    EXPECT_EQ(smoke->getLocalZOrder(), 77);
    EXPECT_FLOAT_EQ(smoke->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(smoke->getScaleY(), 1.0f);
    EXPECT_EQ(smoke->getBlendFunc(), engine::BlendFunc::ADDITIVE);
    // Keeps the sprite alive past its removal, so that its parent can still be read.
    engine::RefPtr<engine::Sprite> held(smoke);
    // 25 frames are about 0.417 s, which is frame 10 counted from 0. With four 128-pixel cells a
    // row that is row 2, column 2.
    stepFrames(25);  // frame 10 of 16 at 0.04 s
    EXPECT_EQ(smoke->getTextureRect().origin, Vec2(128 * 2, 128 * 2));
    stepFrames(60);
    EXPECT_EQ(smoke->getParent(), nullptr);  // 16 x 0.04 s, then removed

    engine::Sprite* blast = board->drawEffect(EffectExplotion, Vec2(0, 0), 5, 0, 1, 1, 1);
    EXPECT_EQ(blast->getTextureRect().size, engine::Size(64, 64));
    stepSeconds(2.0f);
    EXPECT_EQ(blast->getParent(), board);  // 0 repeats: loops until its owner removes it

    Unit* caster = putAt(8, TeamPlayer, centreOf(6, 5));
    board->drawMagicCircleEffect(caster);
    engine::Sprite* circle = spritesOf(*board, "effect/magicCircle.png").back();
    EXPECT_EQ(circle->getOpacity(), 180);
    EXPECT_EQ(circle->getLocalZOrder(), caster->getLocalZOrder() - 1);
    EXPECT_FLOAT_EQ(circle->getScaleY(), 0.6f);
    // drawEffect can return null, as for this id, so its result needs a check before use.
    EXPECT_EQ(board->drawEffect(20099, Vec2(), 0, 1, 1, 1, 1), nullptr);
}

TEST_F(BoardTest, FloatingNumbersAndResultPictures) {
    ASSERT_TRUE(quietBoard());
    struct Case {
        int value, team;
        const char* text;
        engine::Color4B colour;
    };
    // The sign is dropped from the text and decides the colour before the team does: zero and
    // below are green for either team, while positive values are orange for team 1 and white for
    // team 2.
    const Case cases[] = {{0, 2, "0", {30, 255, 0, 255}},
                          {-35, 1, "35", {30, 255, 0, 255}},
                          {35, 1, "35", {255, 100, 0, 255}},
                          {35, 2, "35", {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        board->showDamageNum(c.value, Vec2(100, 100), c.team);
        // An unchecked cast that relies on the label being the child added last.
        auto* label = static_cast<engine::Label*>(board->getChildren().back());
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getTextColor(), c.colour) << c.value;
        EXPECT_EQ(label->getLocalZOrder(), 6000);
        EXPECT_EQ(label->getPosition(), Vec2(120, 160));
    }
    board->showResultString(7, Vec2(0, 0));
    auto* critical = static_cast<engine::Sprite*>(board->getChildren().back());
    EXPECT_EQ(critical->getSpriteFrame()->getName(), "msg_criticalSpr.png");
    board->showResultString(4, Vec2(0, 0));
    auto* head = static_cast<engine::Sprite*>(board->getChildren().back());
    // Both pictures were shown in the same frame, so both are 7 frames into their scaling, yet
    // they reach different sizes.
    stepFrames(7);
    EXPECT_NEAR(critical->getScale(), 1.2f, 0.05f);
    EXPECT_NEAR(head->getScale(), 0.7f, 0.05f);
    engine::RefPtr<engine::Sprite> keep(head);
    stepSeconds(1.0f);
    EXPECT_EQ(head->getParent(), nullptr);
}

TEST_F(BoardTest, SkillBubbleOnlyForANamedSkillAndParticlesStopThenGo) {
    ASSERT_TRUE(quietBoard());
    Unit* u = putAt(1, TeamPlayer, centreOf(6, 5));
    const size_t before = board->getChildrenCount();
    u->currentSkill = 1;
    // Skill numbers count from 1, so currentSkill 1 reads the first name. An empty name adds no
    // node at all.
    u->skillNames = {""};
    board->showSkillNameSpeech(u);
    EXPECT_EQ(board->getChildrenCount(), before);
    u->skillNames = {"Power Strike"};
    board->showSkillNameSpeech(u);
    ASSERT_EQ(board->getChildrenCount(), before + 1);
    engine::Node* bubble = board->getChildren().back();
    EXPECT_EQ(bubble->getLocalZOrder(), static_cast<int>(8000 - u->getPositionY()));
    EXPECT_EQ(static_cast<engine::Label*>(bubble->getChildren().front())->getString(), "Power Strike!!");

    engine::ParticleSystem* p = board->showParticle("particle/buildObject.plist", Vec2(0, 0), 5000, 0.5f);
    engine::RefPtr<engine::ParticleSystem> held(p);
    // Just past its 0.5 s the system has stopped emitting but stays on the board, so particles
    // already out can finish; it is removed within the next second.
    stepSeconds(0.55f);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), board);
    stepSeconds(1.0f);
    EXPECT_EQ(p->getParent(), nullptr);
}

}  // namespace
}  // namespace board_test
