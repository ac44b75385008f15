// Sharing and reading looks. A saved avatar's look code goes to the
// clipboard; a code read back (typed, pasted or carried by a photo) becomes a
// new avatar at the end of the gallery, so an import never replaces or edits
// anything the player saved. The new avatar wears only what the player owns:
// each item the code names that is still locked (or that this game does not
// have) is left out, the type keeping its default, and is listed. A photo
// the game took carries its look code inside it and reads the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Configs.h"
#include "game/data/LookCode.h"

class UserData;

struct LockedLookItem {
    Configs::ITEM_TYPE type = Configs::ITEM_TYPE::SKIN;
    int nameNumber = 0;
    int itemIndex = -1;  // catalogue index; -1 when the catalogue has no such item
};

// Why a photo gave no look code to read.
enum class PhotoRefusal { NotAPhoto, NoCode, DamagedCode };

struct LookImportResult {
    // Set when the text was refused; then nothing changed.
    std::optional<LookCode::Refusal> refusal;
    // Set when a photo was refused before its code was read; then nothing changed.
    std::optional<PhotoRefusal> photoRefusal;
    std::string dollData;  // what the new avatar wears
    std::vector<LockedLookItem> locked;
    int galleryIndex = -1;  // of the new avatar

    bool Refused() const { return refusal || photoRefusal; }
    // The text key of the refusal's message; null when nothing was refused.
    const char* RefusalKey() const;
};

class LookImport {
public:
    // Name of an avatar made from a code.
    static constexpr const char* ENTRY_NAME_KEY = "look_entry_name";

    // The owned part of a decoded outfit: locked or unknown items give way to the type's default.
    static std::string KeepOwned(const std::string& dollData, const UserData& user,
                                 std::vector<LockedLookItem>* locked);
    // Reads `text`; a refusal changes nothing, anything else appends a new avatar (stored at once).
    static LookImportResult ImportCode(std::string_view text, UserData& user);
    // Every photo carries its look code in a PNG text chunk under this key.
    static constexpr const char* PHOTO_NOTE_KEY = "LookCode";
    // A photo is a few megabytes; a file far larger is not one, and is not read.
    static constexpr size_t MAX_PHOTO_BYTES = 64u << 20;

    // Reads the look code a photo carries, as ImportCode does. The file is only read: a regular file
    // no larger than MAX_PHOTO_BYTES, opened without blocking (a pipe or a device is refused).
    static LookImportResult ImportPhoto(const std::string& path, UserData& user);
    static LookImportResult ImportPhotoBytes(const uint8_t* data, size_t size, UserData& user);
    // The look code of a stored outfit.
    static std::string ShareCode(const std::string& dollData) { return LookCode::Encode(dollData); }
};
