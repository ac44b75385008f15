/*
 * Turns look-code text, PNG bytes or a photo path into a new gallery entry, each source feeding
 * the next simpler one: ImportPhoto loads the file, ImportPhotoBytes finds the text note,
 * ImportCode decodes it, filters it by ownership and appends the avatar. A stage that fails ends
 * the chain with its reason in LookImportResult, and the gallery is touched only after decoding
 * has succeeded. An outfit string holds two characters per item type, at offset type * 2, and the
 * ownership filter keeps that layout.
 */
#include "game/gallery/LookImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngText.h"
#include "game/data/DataCenter.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/shell/Localization.h"

namespace {

constexpr const char* kTag = "LookImport";

// Finds the first preview of the type whose name carries nameNumber and returns its position,
// because CheckItem takes positions while outfit codes carry name numbers. Gives -1 without a
// DataCenter or a match, which KeepOwned treats as not owned. Null previews are skipped but still
// count as positions.
int CatalogueIndex(Configs::ITEM_TYPE type, int nameNumber) {
    DataCenter* data = DataCenter::Instance();
    if (!data)
        return -1;
    data->EnsureLoaded();
    const PreviewList& previews = data->GetPreview(type);
    for (size_t i = 0; i < previews.size(); ++i) {
        if (previews[i] && UserData::NameNumber(previews[i]->name) == nameNumber)
            return static_cast<int>(i);
    }
    return -1;
}

// The two characters the default outfit writes for a type.
std::string DefaultCode(int type) {
    const std::string& link = DollController::DefaultOutfit()[static_cast<size_t>(type)];
    return UserData::ConvertListToStringSkinData({link});
}

// The whole file, or nullopt (logged) when it is no regular file of a photo's size or cannot be read.
std::optional<std::vector<uint8_t>> ReadPhotoFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a pipe, and O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        LOG_WARN(kTag, "photo '%s' cannot be opened: %s", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> out;
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file measured is the one read even if
    // the path is replaced meanwhile. A size of exactly MAX_PHOTO_BYTES (64 << 20 = 67108864)
    // still passes.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        LOG_WARN(kTag, "'%s' is not a file; not read", path.c_str());
    } else if (static_cast<uint64_t>(st.st_size) > LookImport::MAX_PHOTO_BYTES) {
        LOG_WARN(kTag, "'%s' is too large for a photo (%lld bytes); not read", path.c_str(),
                 static_cast<long long>(st.st_size));
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // One read may deliver less than asked, so got advances by what came; a call interrupted
        // by a signal is retried.
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);  // a file that shrank while read is judged on what was there
        out = std::move(bytes);
    }
    close(fd);
    return out;
}

}  // namespace

// A refused code supplies its own key; otherwise the photo refusal picks one. The return after the
// switch covers a value outside the three enumerators.
const char* LookImportResult::RefusalKey() const {
    if (refusal)
        return LookCode::MessageKey(*refusal);
    if (!photoRefusal)
        return nullptr;
    switch (*photoRefusal) {
        case PhotoRefusal::NotAPhoto:
            return "look_photo_unreadable";
        case PhotoRefusal::NoCode:
            return "look_photo_no_code";
        case PhotoRefusal::DamagedCode:
            return "look_photo_damaged";
    }
    return "look_photo_unreadable";
}

// Appends one pair for each type, even an empty one, so later types stay at their offsets. Type 3
// reads characters 6 and 7; if dollData has only 6 characters, 8 <= 6 fails and the type is
// written as two blanks.
std::string LookImport::KeepOwned(const std::string& dollData, const UserData& user,
                                  std::vector<LockedLookItem>* locked) {
    std::string out;
    out.reserve(dollData.size());
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const size_t at = static_cast<size_t>(t) * 2;
        const std::string pair = at + 2 <= dollData.size() ? dollData.substr(at, 2) : "  ";
        const int nameNumber = UserData::NameNumber(pair);
        if (nameNumber < 0) {
            out += "  ";
            continue;
        }
        const auto type = static_cast<Configs::ITEM_TYPE>(t);
        const int index = CatalogueIndex(type, nameNumber);
        // Name number 0 needs no unlock state, but it must still be found in the catalogue.
        const bool owned =
            index >= 0 && (nameNumber == 0 || user.CheckItem(type, index, Configs::STATE_ITEM::UNLOCK) ||
                           user.CheckItem(type, index, Configs::STATE_ITEM::FREE));
        if (owned) {
            out += pair;
            continue;
        }
        // The list is optional; with a null pointer the item still gives way to the default.
        if (locked)
            locked->push_back({type, nameNumber, index});
        out += DefaultCode(t);
    }
    return out;
}

LookImportResult LookImport::ImportCode(std::string_view text, UserData& user) {
    LookImportResult result;
    LookCode::Refusal refusal{};
    std::optional<std::string> decoded = LookCode::Decode(text, &refusal);
    if (!decoded) {
        LOG_INFO(kTag, "a look code was refused (%s)", LookCode::MessageKey(refusal));
        result.refusal = refusal;
        return result;
    }
    result.dollData = KeepOwned(*decoded, user, &result.locked);
    std::string name = Localization::Str(ENTRY_NAME_KEY);
    if (name.empty())
        name = "Player";
    user.galleryData.AddDoll(result.dollData, name, FilterColor::None, 1.0f);
    // The new entry is the last one: with 5 avatars before, the count is now 6 and the index 5.
    result.galleryIndex = user.galleryData.GetDataCount() - 1;
    LOG_INFO(kTag, "look imported as avatar %d, %zu locked item(s) left out", result.galleryIndex,
             result.locked.size());
    return result;
}

LookImportResult LookImport::ImportPhotoBytes(const uint8_t* data, size_t size, UserData& user) {
    const engine::PngTextFound note =
        engine::FindPngText(data, size, PHOTO_NOTE_KEY, LookCode::MAX_INPUT_BYTES);
    LookImportResult result;
    switch (note.status) {
        case engine::PngTextFound::Status::Found:
            // Finding the note does not settle the import: ImportCode may still refuse the text,
            // and then refusal is set and photoRefusal stays empty.
            return ImportCode(note.text, user);
        case engine::PngTextFound::Status::NotPng:
            result.photoRefusal = PhotoRefusal::NotAPhoto;
            break;
        case engine::PngTextFound::Status::Missing:
            result.photoRefusal = PhotoRefusal::NoCode;
            break;
        case engine::PngTextFound::Status::Damaged:
            result.photoRefusal = PhotoRefusal::DamagedCode;
            break;
    }
    LOG_INFO(kTag, "a photo was refused (%s)", result.RefusalKey());
    return result;
}

LookImportResult LookImport::ImportPhoto(const std::string& path, UserData& user) {
    std::optional<std::vector<uint8_t>> bytes = ReadPhotoFile(path);
    if (!bytes) {
        LookImportResult result;
        result.photoRefusal = PhotoRefusal::NotAPhoto;
        return result;
    }
    return ImportPhotoBytes(bytes->data(), bytes->size(), user);
}
