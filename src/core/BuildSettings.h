#pragma once

// Values fixed at build time by the CMake cache (see the top-level CMakeLists).
namespace BuildSettings {
// Never log or show this text: it is the save cipher's key material.
const char* saveKeyText();
const char* applicationId();
const char* leaderboardId();
// The option window's community page.
const char* communityUrl();
const char* moreGamesUrl();
// The game's page in the store, opened by the review prompt.
const char* storePageUrl();
}  // namespace BuildSettings
