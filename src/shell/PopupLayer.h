#pragma once

#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/EditBox.h"

// Every screen's popups and notices. A factory builds one kind and returns it
// autoreleased, or null (logged) when it cannot; the caller places it (as a
// rule at the centre of the visible area), adds it to its scene (usually at
// z 1000) and keeps the pointer when it closes it later. Button popups pass
// their button as the sender, so a confirming button can disable itself.
//
//   PopupLayer* pop = PopupLayer::showPopLayer(text, ok, callback, true);
//   if (pop) { pop->setPosition(centre); scene->addChild(pop, 1000); }
//
// Every close clears `ready` at once and runs only once: a second close of the
// same popup (its timer and its owner, or two owner calls) does nothing.
class PopupLayer : public engine::Layer, public engine::EditBoxDelegate {
public:
    // --- factories ----------------------------------------------------------
    // Toast from the right, no blocker; closes itself after `seconds`.
    static PopupLayer* showNotiPopLayer(const std::string& text, float seconds, const engine::Color3B& color,
                                        bool low);
    // Blocking wait notice; stays until removePopLayer.
    static PopupLayer* showNotiWaitPopLayer(const std::string& text, const engine::Color3B& color);
    // Timed notice, no blocker; closes itself after `seconds`.
    static PopupLayer* showPopLayer(const std::string& text, float seconds, const engine::Color3B& color);
    // One button.
    static PopupLayer* showPopLayer(const std::string& text, const std::string& buttonText,
                                    const engine::MenuCallback& callback, bool dim);
    // Two buttons. Built with showNow false it stays hidden until showPopAction,
    // a window its host reuses and never removes.
    static PopupLayer* showPopLayer(const std::string& text, const std::string& leftText,
                                    const std::string& rightText, const engine::MenuCallback& leftCallback,
                                    const engine::MenuCallback& rightCallback, bool dim, bool showNow);
    static PopupLayer* showPopLayerWithRankUp(int oldGrade, int newGrade, const std::string& buttonText,
                                              const engine::MenuCallback& callback);
    // Nation 1..3; any other is refused (warning, null).
    static PopupLayer* showDestroyNation(int nation, const std::string& buttonText,
                                         const engine::MenuCallback& callback);
    // The typed code is in couponText when a callback runs.
    static PopupLayer* showCouponPop(const engine::MenuCallback& leftCallback,
                                     const engine::MenuCallback& rightCallback);
    // Blocker and a text, no box; removed by removeBlankPopLayer.
    static PopupLayer* showBlankPop();

    // --- members ------------------------------------------------------------
    void showPopAction(const std::string& text, bool show);
    void setMainString(const std::string& text);
    // The owner forgets its pointer at once; the popup leaves by itself.
    void removePopLayer();
    void removeBlankPopLayer();
    // The timed notice's close, and the upper and lower toasts' closes.
    void removePopCallback();
    void removePopCallback2();
    void removePopCallback3();
    void blankCallBack(engine::Ref* sender);

    // The grade's picture (the rank table's; vagabond outside 0..18).
    static engine::Sprite* getGradeSprite(int grade);

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    static constexpr int kCouponMaxLength = 64;
    static constexpr const char* kSheet = "ui/popUp.plist";
    static constexpr const char* kFont = "fonts/NotoSansCJKjp-Medium.otf";

    // The window picture; texts and buttons are its children. Null on the blank popup.
    engine::Sprite* box = nullptr;
    engine::Label* mainLabel = nullptr;
    // Full-screen transparent item that swallows taps behind the box; null on
    // toasts and timed notices.
    engine::MenuItemSprite* blocker = nullptr;
    uint8_t shown = 0;
    // Fully slid in; the back keys close a popup only while it is set.
    uint8_t ready = 0;
    std::string couponText;

    // The coupon popup's edit box, null elsewhere.
    engine::EditBox* getEditBox() const { return _editBox; }
    bool isClosing() const { return _closing; }

    PopupLayer() = default;
    ~PopupLayer() override;
    bool init() override;
    const char* typeName() const override { return "PopupLayer"; }

private:
    static PopupLayer* make();
    void addBlocker(bool enabled);
    void fadeBlocker(float seconds, uint8_t opacity);
    void addBox(const std::string& frameName, const engine::Vec2& start);
    engine::Label* addLabel(engine::Node* parent, const std::string& text, float size, const engine::Size& box,
                            const engine::Vec2& at, engine::TextVAlignment vAlign, int z);
    engine::MenuItemSprite* makeButton(const std::string& text, const engine::MenuCallback& callback);
    void addButtonMenu(const std::vector<engine::MenuItem*>& buttons);
    void slideIn(bool setsReady = true);
    void slideOut();
    // True the first time: the close may go on.
    bool beginClose();
    void closeToast(float y);
    void removeAfter(float seconds);

    engine::EditBox* _editBox = nullptr;
    bool _closing = false;
};
