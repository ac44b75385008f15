/*
 * Takes a look code from the player, or a result from a photo import, and shows the outcome. The
 * popup has two states, told apart by _importedIndex: -1 means code entry, while 0 or more means
 * an imported avatar is waiting for OK. ShowResult is the common end for both sources: a refusal
 * returns to entry, a full import opens the avatar at once, and a partial one lists locked items
 * first. Bind must run before the rest, as it records the entry layout that ShowEntry restores.
 */
#include "game/gallery/PopupLookCode.h"

#include "engine/core/RunContext.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/gallery/GalleryList.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/GalleryUi.h"
#include "game/shell/Localization.h"
#include "game/shell/UIManager.h"

namespace {

constexpr engine::Color kMessageColor{0.42f, 0.25f, 0.45f, 1.0f};
constexpr engine::Color kRefusalColor{0.80f, 0.16f, 0.30f, 1.0f};
constexpr float RESULT_MESSAGE_Y = 170.0f;  // canvas units in the panel
constexpr float LOCKED_ITEM_PITCH = 140.0f;

}  // namespace

void PopupLookCode::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/InputCode", _inputCode);
    binder.Bind(this, "Panel/TxtHint", _hint);
    binder.Bind(this, "Panel/TxtMessage", _message);
    binder.Bind(this, "Panel/Locked", _lockedRow);
    // The template's position is remembered because ShowEntry later overwrites it; the OK button's
    // x is kept for the same reason.
    if (_message)
        _messageEntryY = _message->Rect().anchoredPosition.y;
    if (_inputCode)
        _inputCode->SetCharacterLimit(static_cast<int>(LookCode::MAX_INPUT_BYTES));
    if (_lockedRow) {
        // Collects Item0, Item1 and so on up to the first missing number, so a gap hides the items
        // after it: with Item0, Item1 and Item3, only two are used.
        for (int i = 0;; ++i) {
            auto* item = _lockedRow->FindAs<engine::Image>("Item" + std::to_string(i));
            if (!item)
                break;
            _lockedItems.push_back(item);
        }
    }
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnPaste", button)) {
        _btnPaste = button;
        button->AddListener([this] { OnClickPaste(); });
    }
    if (binder.Bind(this, "Panel/BtnOk", button)) {
        _btnOk = button;
        _okEntryX = button->Rect().anchoredPosition.x;
        button->AddListener([this] { OnClickOk(); });
    }
    if (binder.Bind(this, "Panel/BtnCancel", button)) {
        _btnCancel = button;
        button->AddListener([this] { OnClickClose(); });
    }
}

void PopupLookCode::Init() {
    _importedIndex = -1;
    if (_inputCode)
        _inputCode->SetTextWithoutNotify("");
    ShowEntry(true);
    if (_message)
        _message->SetActive(false);
}

void PopupLookCode::ShowEntry(bool isEntry) {
    // The cast gives the four list elements one type, which the braced list needs for its type to
    // be deduced.
    for (engine::Node* node : {static_cast<engine::Node*>(_inputCode), _btnPaste, _btnCancel, _hint}) {
        if (node)
            node->SetActive(isEntry);
    }
    if (_lockedRow)
        _lockedRow->SetActive(false);
    // The outcome stands alone: the message moves up into the field's place and OK to the middle.
    if (_message)
        _message->Rect().anchoredPosition.y = isEntry ? _messageEntryY : RESULT_MESSAGE_Y;
    if (_btnOk)
        _btnOk->Rect().anchoredPosition.x = isEntry ? _okEntryX : 0.0f;
}

void PopupLookCode::ShowMessage(const std::string& text, bool isRefusal) {
    if (!_message)
        return;
    _message->SetText(text);
    _message->color = isRefusal ? kRefusalColor : kMessageColor;
    _message->SetActive(true);
}

void PopupLookCode::OnClickPaste() {
    GalleryUi::ButtonSound();
    engine::Platform* platform = engine::RunContext::Current().platform;
    if (_inputCode && platform)
        _inputCode->SetText(platform->ClipboardText());
}

void PopupLookCode::OnClickOk() {
    if (!IsAllowClick())
        return;
    GalleryUi::ButtonSound();
    // OK has a second job after a partial import: it opens the waiting avatar instead of reading
    // the field again, which would add the same look twice.
    if (_importedIndex >= 0) {
        OpenImported();
        return;
    }
    UserData* user = UserData::Instance();
    if (!user || !_inputCode)
        return;
    // The edit is ended before the text is read.
    if (_inputCode->IsFocused())
        _inputCode->Deselect();
    ShowResult(LookImport::ImportCode(_inputCode->GetText(), *user));
}

// Clearing the index makes the next OK read the field again. The typed text is left in place, so
// the player can correct it.
void PopupLookCode::ShowRefusal(const char* messageKey) {
    _importedIndex = -1;
    ShowEntry(true);
    ShowMessage(Localization::Str(messageKey), true);
}

void PopupLookCode::ShowResult(const LookImportResult& result) {
    if (result.Refused()) {
        ShowRefusal(result.RefusalKey());
        return;
    }
    _importedIndex = result.galleryIndex;
    if (GallerySceneController* gallery =
            GallerySceneController::Exists() ? GallerySceneController::Instance() : nullptr) {
        // Init comes before the scroll, and before OpenImported asks for the card, because the
        // avatar was appended to the data just before this.
        gallery->Init();
        gallery->Items()->ScrollToCard(_importedIndex);
    }
    if (result.locked.empty()) {
        OpenImported();
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(Localization::Str(ADDED));
        return;
    }
    ShowEntry(false);
    // Gives the full number of items left out, which can exceed the icons shown below.
    ShowMessage(Localization::StrWith(ADDED_LOCKED, std::to_string(result.locked.size())), false);
    DataCenter* data = DataCenter::Instance();
    size_t shown = 0;
    for (const LockedLookItem& item : result.locked) {
        if (shown == _lockedItems.size())
            break;
        const PreviewList* previews = data ? &data->GetPreview(item.type) : nullptr;
        // An item without a catalogue entry has no picture; it is skipped without using up a slot,
        // so the icons stay side by side.
        if (!previews || item.itemIndex < 0 || static_cast<size_t>(item.itemIndex) >= previews->size())
            continue;
        _lockedItems[shown]->SetSprite((*previews)[static_cast<size_t>(item.itemIndex)]);
        // Placed from 0 first and centred once the number shown is known: three icons start at 0,
        // 140 and 280, then each moves left by 140 * 2 / 2 = 140, giving -140, 0 and 140.
        _lockedItems[shown]->Rect().anchoredPosition.x = LOCKED_ITEM_PITCH * static_cast<float>(shown);
        _lockedItems[shown]->SetActive(true);
        ++shown;
    }
    for (size_t i = shown; i < _lockedItems.size(); ++i)
        _lockedItems[i]->SetActive(false);
    // The row centred on what it shows.
    for (size_t i = 0; i < shown; ++i)
        _lockedItems[i]->Rect().anchoredPosition.x -= LOCKED_ITEM_PITCH * static_cast<float>(shown - 1) / 2;
    if (_lockedRow)
        _lockedRow->SetActive(shown > 0);
}

// The row is checked first because icons can keep their own active flag from an earlier result
// while the row is hidden.
int PopupLookCode::ShownLockedItems() const {
    if (!_lockedRow || !_lockedRow->IsActiveInHierarchy())
        return 0;
    int count = 0;
    for (engine::Image* item : _lockedItems)
        count += item->ActiveSelf() ? 1 : 0;
    return count;
}

void PopupLookCode::OpenImported() {
    // The index is taken and reset before hiding, so the popup is back in its entry state and a
    // later OK cannot open this avatar again.
    const int index = _importedIndex;
    _importedIndex = -1;
    OnHide(nullptr);
    GallerySceneController* gallery =
        GallerySceneController::Exists() ? GallerySceneController::Instance() : nullptr;
    UserData* user = UserData::Instance();
    // The new avatar opens where the gallery shows; elsewhere it waits in the gallery.
    if (!gallery || !gallery->IsActiveInHierarchy() || !user)
        return;
    // Looked up by index at this moment rather than kept as a pointer; if no entry is found,
    // nothing opens.
    if (DollGalleryData* entry = user->galleryData.GetDollByIndex(index)) {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupGalleryInfo(index, entry, gallery->CardAt(index));
    }
}
