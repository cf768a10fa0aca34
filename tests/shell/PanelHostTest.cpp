/*
 * Checks PanelHost by itself, with no real panels: how a node finds its host, how the panel lock
 * stays apart from a host's own lock, and what the defaults answer. BareHost supplies the bare
 * minimum, recording the panel id without closing anything.
 */
#include <gtest/gtest.h>

#include "engine/2d/Scene.h"
#include "shell/PanelHost.h"
#include "support/Harness.h"

namespace {

// The smallest host: its own lock beside the panel lock.
class BareHost : public engine::Layer, public PanelHost {
public:
    static BareHost* create() {
        auto* h = new BareHost();
        h->init();
        h->autorelease();
        return h;
    }
    void allClosePopupMenu(int panelId) override { openPanelId = panelId; }
    bool ownLock = false;
    bool inputBlocked() const { return ownLock || isPanelLocked(); }
};

class PanelHostTest : public testing_support::EngineTest {};

TEST_F(PanelHostTest, APanelFindsItsHostOnlyThroughItsParent) {
    BareHost* host = BareHost::create();
    engine::Layer* plain = engine::Layer::create();
    engine::Node* onHost = engine::Node::create();
    engine::Node* onPlain = engine::Node::create();
    host->addChild(onHost);
    plain->addChild(onPlain);

    // PanelHost is the second base of BareHost, so its address can differ from the Layer's; the
    // cast makes both sides the same pointer type.
    EXPECT_EQ(PanelHost::hostOf(onHost), static_cast<PanelHost*>(host));
    EXPECT_EQ(PanelHost::hostOf(onPlain), nullptr);
    EXPECT_EQ(PanelHost::hostOf(host), nullptr);  // a scene-less host has no parent
    EXPECT_EQ(PanelHost::hostOf(nullptr), nullptr);
}

TEST_F(PanelHostTest, ThePanelLockNeverReleasesTheHostsOwnLock) {
    BareHost* host = BareHost::create();
    host->ownLock = true;
    // Taking and releasing the panel lock while ownLock is set must leave ownLock alone, since
    // inputBlocked joins the two.
    host->setPanelLock(true);
    host->setPanelLock(false);
    EXPECT_TRUE(host->inputBlocked());
    host->ownLock = false;
    EXPECT_FALSE(host->inputBlocked());
    // Defaults: every panel may open and takes part; leaving changes nothing.
    EXPECT_TRUE(host->panelsMayOpen());
    EXPECT_TRUE(host->takesPanel(PanelTutorial));
    EXPECT_FALSE(host->leaveInPlace(4));
    EXPECT_EQ(host->openPanelId, PanelNone);
}

}  // namespace
