#include "game/gallery/LookImport.h"

#include "engine/core/Log.h"
#include "game/data/DataCenter.h"
#include "game/data/GalleryData.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/shell/Localization.h"

namespace {

constexpr const char* kTag = "LookImport";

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

}  // namespace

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
        const bool owned =
            index >= 0 && (nameNumber == 0 || user.CheckItem(type, index, Configs::STATE_ITEM::UNLOCK) ||
                           user.CheckItem(type, index, Configs::STATE_ITEM::FREE));
        if (owned) {
            out += pair;
            continue;
        }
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
    result.galleryIndex = user.galleryData.GetDataCount() - 1;
    LOG_INFO(kTag, "look imported as avatar %d, %zu locked item(s) left out", result.galleryIndex,
             result.locked.size());
    return result;
}
