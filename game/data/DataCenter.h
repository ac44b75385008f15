// The resource catalogue: every item preview of the 33 item types, loaded in
// one go when the catalogue first updates and kept for the run, and the
// content tables the screens read (avatar pictures, crowd comments, tab
// icons, photo filter colours and skin tones).
//
// A preview's position in its type's list is the item's catalogue index; its
// name ends in the item's two-digit name number. Folders list in ascending
// name order, the same in every run, because item states are stored by
// position.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Sprite.h"
#include "game/data/Configs.h"
#include "game/data/Singleton.h"

using PreviewList = std::vector<engine::SpritePtr>;

class DataCenter : public Singleton<DataCenter> {
public:
    const char* TypeName() const override { return "DataCenter"; }

    static constexpr const char* ITEM_DATA_ROOT = "ItemData/";
    static constexpr const char* AVATAR_FOLDER = "UI/Avatars";
    static constexpr const char* TAB_ICON_ROOT = "UI/Tabs/";
    static constexpr const char* COMMENT_TABLE = "Json/ListComment";
    static constexpr const char* SKIN_COLOR_TABLE = "Json/ListSkinColor";

    // Loads all 33 preview folders, replacing what was loaded before, and the
    // tables that come from files.
    void LoadPreview();
    // True once LoadPreview has run.
    bool IsLoaded() const { return _loaded; }
    // LoadPreview unless it has run; for callers that may come before the first frame.
    void EnsureLoaded();

    // The previews of a type; an empty list for a value outside the 33 types.
    // The list is the catalogue's own: callers read it, never change it.
    const PreviewList& GetPreview(Configs::ITEM_TYPE itemType) const;

#define DOLL_PREVIEW_PROPERTY(Word, TYPE)            \
    const PreviewList& Get##Word##Preview() const {  \
        return GetPreview(Configs::ITEM_TYPE::TYPE); \
    }
    DOLL_PREVIEW_PROPERTY(Skin, SKIN)
    DOLL_PREVIEW_PROPERTY(LeftEye, LEFT_EYE)
    DOLL_PREVIEW_PROPERTY(RightEye, RIGHT_EYE)
    DOLL_PREVIEW_PROPERTY(LeftIris, LEFT_IRIS)
    DOLL_PREVIEW_PROPERTY(RightIris, RIGHT_IRIS)
    DOLL_PREVIEW_PROPERTY(LeftEyebrow, LEFT_EYEBROW)
    DOLL_PREVIEW_PROPERTY(RightEyebrow, RIGHT_EYEBROW)
    DOLL_PREVIEW_PROPERTY(FrontHair, FRONT_HAIR)
    DOLL_PREVIEW_PROPERTY(BackHair, BACK_HAIR)
    DOLL_PREVIEW_PROPERTY(TopHair, TOP_HAIR)
    DOLL_PREVIEW_PROPERTY(LeftPigtail, LEFT_PIGTAIL)
    DOLL_PREVIEW_PROPERTY(RightPigtail, RIGHT_PIGTAIL)
    DOLL_PREVIEW_PROPERTY(LeftSideburn, LEFT_SIDEBURN)
    DOLL_PREVIEW_PROPERTY(RightSideburn, RIGHT_SIDEBURN)
    DOLL_PREVIEW_PROPERTY(Nose, NOSE)
    DOLL_PREVIEW_PROPERTY(Mouth, MOUTH)
    DOLL_PREVIEW_PROPERTY(Cheeks, CHEEKS)
    DOLL_PREVIEW_PROPERTY(LeftHand, LEFT_HAND)
    DOLL_PREVIEW_PROPERTY(RightHand, RIGHT_HAND)
    DOLL_PREVIEW_PROPERTY(Outfit, OUTFIT)
    DOLL_PREVIEW_PROPERTY(Necklace, NECKLACE)
    DOLL_PREVIEW_PROPERTY(Choker, CHOKER)
    DOLL_PREVIEW_PROPERTY(Mask, MASK)
    DOLL_PREVIEW_PROPERTY(LeftEarring, LEFT_EARRING)
    DOLL_PREVIEW_PROPERTY(RightEarring, RIGHT_EARRING)
    DOLL_PREVIEW_PROPERTY(Blindfold, BLINDFOLD)
    DOLL_PREVIEW_PROPERTY(Glasses, GLASSES)
    DOLL_PREVIEW_PROPERTY(Headdress, HEADDRESS)
    DOLL_PREVIEW_PROPERTY(Wings, WINGS)
    DOLL_PREVIEW_PROPERTY(Scenery, SCENERY)
    DOLL_PREVIEW_PROPERTY(Plain, PLAIN)
    DOLL_PREVIEW_PROPERTY(Pattern, PATTERN)
    DOLL_PREVIEW_PROPERTY(Gradient, GRADIENT)
#undef DOLL_PREVIEW_PROPERTY

    // Profile pictures; UserData::CurrentAvatarIndex and the leaderboard's rivals index it.
    PreviewList _listAvatar;
    // Crowd comments of a battle, each in the five languages (LANGUAGE_TYPE order).
    using Comment = std::array<std::string, Configs::LANGUAGE_TYPE_NAMES.size()>;
    std::vector<Comment> _commentData;
    // Catalogue tab icons by item type value (null where a type has no icon).
    std::array<engine::SpritePtr, Configs::ITEM_TYPE_COUNT> listSpriteButtonTab{};
    // Photo filter colours by FilterColor value (None, Green, Yellow, Purple, Red); only rgb is used.
    std::vector<engine::Color> ListColorFilter;
    // Skin tones by tone index: the doll's body and hands take entry max(code - 1, 1).
    std::vector<engine::Color> ListSkinColor;

    void Start() override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

private:
    void LoadTables();

    std::array<PreviewList, Configs::ITEM_TYPE_COUNT> _previews{};
    bool _loaded = false;
};
