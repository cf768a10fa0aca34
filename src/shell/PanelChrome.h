#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"

// The bits the option, help and store windows build alike.
namespace PanelChrome {

inline constexpr const char* kClickSound = "sound/se_click1.wav";
// The slides play this one without its folder (a missing file, kept so).
inline constexpr const char* kSlideSound = "se_click1.wav";
inline constexpr const char* kFont = "fonts/NotoSansCJKjp-Medium.otf";
inline constexpr const char* kPurchaseSheet = "ui/purchase.plist";
inline constexpr const char* kPopupSheet = "ui/popUp.plist";

void playClick();
// A button of frames "<stem>_n.png", "<stem>_s.png" (and "<stem>_d.png"
// when withDisabled); mirrored draws the pictures flipped.
engine::MenuItemSprite* button(const std::string& stem, bool withDisabled, bool mirrored,
                               const engine::MenuCallback& callback);
// The common case: no disabled frame, not mirrored.
inline engine::MenuItemSprite* frameButton(const std::string& stem, const engine::MenuCallback& callback) {
    return button(stem, false, false, callback);
}
// A centred label of size 24 with the black drop shadow, on a button.
engine::Label* addButtonText(engine::MenuItemSprite* item, const std::string& text);
// A label with the screens' black drop shadow.
engine::Label* shadowLabel(const std::string& text, const char* font, float size);
// A text of the localized table formatted with integers, checked against them.
std::string formatText(int textId, int a);
std::string formatText(int textId, int a, int b);

}  // namespace PanelChrome
