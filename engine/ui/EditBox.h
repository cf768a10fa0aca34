#pragma once

#include <string>

#include "engine/2d/Node.h"

namespace engine {

class EditBox;
class Scale9Sprite;

// What an edit box tells its owner. The box does not own its delegate: the owner
// clears it (or outlives the box).
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

// A text field known by its state: no keyboard is shown. Tests and the desktop
// drive it through setText and the editing calls.
class EditBox : public Node {
public:
    // The background is a nine-slice of the named frame, stretched to the size.
    static EditBox* create(const Size& size, const std::string& backgroundFrameName);
    static EditBox* create(const Size& size, Scale9Sprite* background);
    bool initWithSizeAndBackground(const Size& size, Scale9Sprite* background);

    // Cut to the maximum length (in characters), then reported to the delegate
    // as changed, even when it is the same text.
    void setText(const std::string& text);
    const std::string& getText() const { return _text; }

    void setPlaceHolder(const std::string& text) { _placeHolder = text; }
    const std::string& getPlaceHolder() const { return _placeHolder; }

    void setFontColor(const Color3B& color) { _fontColor = Color4B(color.r, color.g, color.b, 255); }
    void setFontColor(const Color4B& color) { _fontColor = color; }
    const Color4B& getFontColor() const { return _fontColor; }

    // 0 or less: no limit. Applies to texts set afterwards.
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    Scale9Sprite* getBackground() const { return _background; }

    // What a user's focus, leaving and return key would report.
    void beginEditing();
    void endEditing();
    // Return key: the delegate hears return, then editing ended.
    void pressReturn();
    bool isEditing() const { return _editing; }

    void setContentSize(const Size& size) override;

    const char* typeName() const override { return "EditBox"; }

    EditBox();

private:
    std::string _text;
    std::string _placeHolder;
    Color4B _fontColor = Color4B::WHITE;
    int _maxLength = 0;
    EditBoxDelegate* _delegate = nullptr;
    Scale9Sprite* _background = nullptr;  // a child
    bool _editing = false;
};

}  // namespace engine
