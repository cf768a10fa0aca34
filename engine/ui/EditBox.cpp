/*
 * Keeps an input field's text and editing state and reports changes to a delegate. The static
 * create functions build the box, fit its optional background and autorelease it; setText and the
 * editing calls then drive it. setText, beginEditing and endEditing change the box first and call
 * the delegate last, holding a reference because the callback may release the box.
 */
#include "engine/ui/EditBox.h"

#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Byte length of the first `count` code points of a UTF-8 text; a stray byte
// counts as one character, so a cut never lands inside a sequence.
size_t prefixBytes(const std::string& text, size_t count) {
    // With "aéb" and a count of 2, 'a' takes 1 byte and 'é' (c3 a9) takes 2, so the result is 3.
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) {
        unsigned char lead = static_cast<unsigned char>(text[pos]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
        size_t end = pos + 1;
        // Takes only the continuation bytes present: in e2 41 the e2 counts alone and 41 starts
        // the next character.
        while (end < pos + length && end < text.size() &&
               (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
            ++end;
        pos = end;
    }
    return pos;
}

}  // namespace

EditBox::EditBox() { _anchorPoint = Vec2(0.5f, 0.5f); }

EditBox* EditBox::create(const Size& size, const std::string& backgroundFrameName) {
    return create(size, Scale9Sprite::createWithSpriteFrameName(backgroundFrameName));
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    auto* box = new (std::nothrow) EditBox();
    if (!box) return nullptr;
    if (!box->initWithSizeAndBackground(size, background)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool EditBox::initWithSizeAndBackground(const Size& size, Scale9Sprite* background) {
    if (!Node::init()) return false;
    if (background) {
        if (background->getParent()) {
            logError("EditBox: the background already has a parent; the box has none");
        } else {
            _background = background;
            _background->setAnchorPoint(Vec2::ZERO);
            _background->setPosition(Vec2::ZERO);
            addChild(_background, -1);
        }
    }
    // Must come after _background is set, since setContentSize stretches the background it finds
    // there.
    setContentSize(size);
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_background) _background->setPreferredSize(getContentSize());
}

void EditBox::setText(const std::string& text) {
    if (_maxLength > 0)
        _text = text.substr(0, prefixBytes(text, static_cast<size_t>(_maxLength)));
    else
        _text = text;
    if (!_delegate) return;
    // The delegate may drop the box.
    RefPtr<EditBox> keep(this);
    // A copy, because a delegate calling setText from the callback would change _text under its
    // reference.
    std::string reported = _text;
    _delegate->editBoxTextChanged(this, reported);
}

void EditBox::beginEditing() {
    if (_editing) return;
    _editing = true;
    if (!_delegate) return;
    RefPtr<EditBox> keep(this);
    _delegate->editBoxEditingDidBegin(this);
}

void EditBox::endEditing() {
    if (!_editing) return;
    _editing = false;
    if (!_delegate) return;
    RefPtr<EditBox> keep(this);
    _delegate->editBoxEditingDidEnd(this);
}

void EditBox::pressReturn() {
    // endEditing still reads members after editBoxReturn, so the box must outlive that callback.
    RefPtr<EditBox> keep(this);
    if (_delegate) _delegate->editBoxReturn(this);
    endEditing();
}

}  // namespace engine
