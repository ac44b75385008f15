// Reads a look code into a new avatar. The player pastes or types a code and
// presses OK: a code that cannot be read is refused with its reason under the
// field and nothing changes; a readable one becomes a new avatar at the end of
// the gallery (LookImport). When some of its items are still locked the popup
// names how many and shows them, and OK then opens the new avatar; otherwise
// the new avatar opens at once. A photo dropped on the game reports here too.
//
// Template (Popups/PopupLookCode): the popup frame, "Panel" (see-through, so
// its buttons answer short paths), "Panel/TxtHint", "Panel/InputCode"
// (InputField), "Panel/BtnPaste", "Panel/TxtMessage" (Text),
// "Panel/Locked" (holding Item0.., Images), "Panel/BtnOk", "Panel/BtnCancel".
#pragma once

#include <string>
#include <vector>

#include "game/gallery/LookImport.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
class InputField;
class Text;
}  // namespace engine

class PopupLookCode : public Popup {
public:
    static constexpr const char* HINT = "look_hint";
    static constexpr const char* ADDED = "look_added";
    static constexpr const char* ADDED_LOCKED = "look_added_locked";
    static constexpr const char* COPIED = "look_copied";
    static constexpr const char* COPY_FAILED = "look_copy_failed";

    PopupLookCode() : Popup("PopupLookCode") {}
    const char* TypeName() const override { return "PopupLookCode"; }

    // An empty field, ready for a code.
    void Init();
    void OnClickPaste();
    void OnClickOk();
    // What reading a code (or a photo's code) came to: a refusal stays here with its message, an
    // import with locked items lists them, a whole import opens the new avatar.
    void ShowResult(const LookImportResult& result);
    // A refusal by the message's text key (photos refused before a code is read).
    void ShowRefusal(const char* messageKey);

    engine::InputField* InputCode() const { return _inputCode; }
    engine::Text* Message() const { return _message; }
    // Locked items on show.
    int ShownLockedItems() const;

    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowMessage(const std::string& text, bool isRefusal);
    void ShowEntry(bool isEntry);
    void OpenImported();

    engine::InputField* _inputCode = nullptr;
    engine::Node* _btnPaste = nullptr;
    engine::Node* _btnCancel = nullptr;
    engine::Node* _btnOk = nullptr;
    engine::Node* _hint = nullptr;
    engine::Text* _message = nullptr;
    engine::Node* _lockedRow = nullptr;
    std::vector<engine::Image*> _lockedItems;
    // Where the layout puts the message and OK while a code is being entered (the outcome moves them).
    float _messageEntryY = 0.0f;
    float _okEntryX = 0.0f;
    int _importedIndex = -1;  // the avatar OK opens, once a code has been read
};
