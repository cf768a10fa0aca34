/*
 * Checks the agreement between panels and their host: one open panel at a time, with openPanelId
 * and the panel lock following it. Panels are worked through their own callbacks, and FixtureHost
 * answers in allClosePopupMenu by putting the others away when a new id arrives. Its counters and
 * the list of calls show what the panels reported.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace panel_test {
namespace {

class PanelProtocolTest : public PanelTest {};

struct Step {
    const char* name;
    std::function<void(FixtureHost*)> act;
    int openPanelId;
    bool fundsShown;
    bool optionShown;
    bool locked;
};

// A = the War Funds store, B = the option window.
TEST_F(PanelProtocolTest, AtMostOnePanelIsOpenAndItsLockFollowsIt) {
    // The steps run in this order on one host, each starting from the state the one before left,
    // so they cannot be reordered or dropped singly.
    const std::vector<Step> steps = {
        {"open A", [](FixtureHost* h) { h->funds->showPopCallback(nullptr); }, PanelWarFunds, true, false, true},
        {"open B", [](FixtureHost* h) { h->option->showOptionPopCallback(nullptr); }, PanelOption, false, true, true},
        {"close B", [](FixtureHost* h) { h->option->hiddenOptionPop(nullptr); }, PanelNone, false, false, false},
        {"toggle A: open", [](FixtureHost* h) { h->funds->showPopCallback(nullptr); }, PanelWarFunds, true, false, true},
        {"toggle A: close", [](FixtureHost* h) { h->funds->showPopCallback(nullptr); }, PanelNone, false, false, false},
        {"open A again", [](FixtureHost* h) { h->funds->showPopCallback(nullptr); }, PanelWarFunds, true, false, true},
        {"back key", [](FixtureHost* h) { h->backKey(); }, PanelNone, false, false, false},
        {"back key with nothing open", [](FixtureHost* h) { h->backKey(); }, PanelNone, false, false, false},
    };
    FixtureHost* host = runHost(SceneWorldMap);
    const float H = director()->getVisibleSize().height;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(host);
        stepSeconds(0.6f);
        EXPECT_EQ(host->openPanelId, step.openPanelId);
        EXPECT_EQ(bool(host->funds->shown), step.fundsShown);
        EXPECT_EQ(bool(host->option->shown), step.optionShown);
        EXPECT_EQ(host->isPanelLocked(), step.locked);
        // Shown or parked, never in between once the slides are over.
        EXPECT_FLOAT_EQ(host->funds->getPosition().y, step.fundsShown ? H / 2 : H + 1000);
        // The window's y is relative to its layer at the centre, hence 0 and H / 2 + 1000, where
        // the store above is measured on the screen.
        EXPECT_FLOAT_EQ(host->option->window->getPosition().y, step.optionShown ? 0 : H / 2 + 1000);
    }
    EXPECT_EQ(host->backActions, 1) << "the back key left the screen only once nothing was open";
    // Every opening under a new id puts the rest away (also from none), and
    // the back key does; toggling the open panel shut does not.
    EXPECT_EQ(host->menusClosed, 5);
}

TEST_F(PanelProtocolTest, APanelNeverReleasesTheHostsOwnLock) {
    FixtureHost* host = runHost(SceneFormation);
    host->ownLock = true;
    host->orbs->showPopCallback(nullptr);
    host->orbs->closeCallback(nullptr);
    host->tutorial->showPopCallback(nullptr);
    host->tutorial->closeCallback(nullptr);
    EXPECT_TRUE(host->inputBlocked());
    EXPECT_FALSE(host->isPanelLocked());
}

TEST_F(PanelProtocolTest, AHostThatTakesOnlyTheOptionWindowIgnoresTheOthers) {
    FixtureHost* host = runHost(SceneBattle);
    host->optionOnly = true;
    // takesPanel answers false for the help window, so it shows itself but reports neither its
    // opening nor its closing; calls therefore ends up with the option window's id alone.
    host->tutorial->showPopCallback(nullptr);
    EXPECT_TRUE(host->tutorial->shown);
    EXPECT_EQ(host->openPanelId, PanelNone);
    EXPECT_FALSE(host->isPanelLocked()) << "no lock in the battle from the help window";
    host->tutorial->closeCallback(nullptr);
    host->option->showOptionPopCallback(nullptr);
    EXPECT_EQ(host->openPanelId, PanelOption);
    EXPECT_TRUE(host->isPanelLocked());
    EXPECT_EQ(host->calls, (std::vector<int>{PanelOption}));
}

}  // namespace
}  // namespace panel_test
