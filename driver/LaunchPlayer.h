#pragma once

#include <string>
#include <vector>

// Plays the launch leg as a new player would, by taps through the dispatcher
// only: through the download and the logos, start on the title, then continue
// the first slot ruling 1..40 castles, or else a new game with nation 1 in the
// first empty slot, through the prologue, until the world map is entered.
// A plan can name the slot to continue, the nation of a new game, and a sign-in
// on the title before start.
// Call act() once between frames; it never taps during a transition.
class LaunchPlayer {
public:
    struct Plan {
        int slot = 0;  // the slot to continue; 0: the first ruling 1..40 castles
        int nation = 1;
        bool signIn = false;
    };

    LaunchPlayer() = default;
    explicit LaunchPlayer(const Plan& plan) : _plan(plan) {}

    struct Entered {
        std::string screen;
        double seconds;  // game time when it became the running screen
    };

    void act();

    // The running screen: its layer's type (or name, for stand-ins).
    static std::string runningScreen();
    bool reachedWorldMap() const { return _reached; }
    const std::vector<Entered>& entered() const { return _entered; }
    // Why the player cannot go on (no slot to continue and none free), or empty.
    const std::string& stuck() const { return _stuck; }

    static constexpr const char* kWorldMap = "WorldMapScene";

private:
    void onTitle();
    void onSlots();
    void onPrologue();
    void tapped(int waitFrames = 12);

    Plan _plan;
    bool _signTapped = false;
    std::vector<Entered> _entered;
    std::string _stuck;
    bool _reached = false;
    int _wait = 0;
    int _slotStep = 0;
    void* _lastLayer = nullptr;
};
