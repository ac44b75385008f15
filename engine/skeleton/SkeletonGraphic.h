// A UI node that plays and draws a skeleton. The skeleton's origin sits on
// the node's pivot and `scale` maps skeleton units to canvas units. Each
// region attachment is a quad through its bone's world matrix, tinted by the
// node colour, the skeleton colour, the slot colour and the attachment
// colour; runs of attachments on one texture go out as one triangle batch.
// An attachment without a sprite path draws as a flat colour quad.
//
// Prefab props: "skeleton" (data path), "skin" (a name, or a list of names
// composed in order), "animation" (started on track 0), "loop" (default
// true), "scale", "timeScale", "freeze".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonGraphic : public Node {
public:
    explicit SkeletonGraphic(std::string name = "SkeletonGraphic");
    ~SkeletonGraphic() override;
    const char* TypeName() const override { return "SkeletonGraphic"; }

    // The data path read by Initialize; changing it takes effect on Initialize(true).
    void SetSkeletonDataPath(std::string path) { _dataPath = std::move(path); }
    const std::string& SkeletonDataPath() const { return _dataPath; }
    // Uses already loaded data (code-built skeletons) and initialises at once.
    void SetSkeletonData(SkeletonDataPtr data);

    // Builds the skeleton and animation state when there are none, or always
    // with overwrite; applies the initial skin and the starting animation.
    // False (logged) when the data cannot be loaded.
    bool Initialize(bool overwrite);
    bool IsValid() const { return _skeleton != nullptr; }

    // Null until initialised successfully.
    engine::Skeleton* Skeleton() { return _skeleton.get(); }
    engine::AnimationState* AnimationState() { return _state.get(); }

    // Sets a skin of the data by name and resets the slots to the setup pose.
    // False (logged once per name, skin unchanged) when absent.
    bool SetSkin(std::string_view name);
    // Composes the named skins, later ones overriding earlier ones, into a skin
    // this graphic owns, sets it and resets the slots. Missing names are
    // skipped (logged once each); returns how many were found.
    int SetSkinComposed(const std::vector<std::string>& names);

    void Update(float deltaTime) override;
    void Draw(DrawContext& context) override;
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

    // Initial look, read by Initialize.
    std::vector<std::string> initialSkins;  // one name, or several to compose
    std::string startingAnimation;
    bool startingLoop = true;
    // Canvas units per skeleton unit.
    float scale = 1;
    // Multiplies the animation's time step.
    float timeScale = 1;
    // Stops the animation clock (the pose still draws).
    bool freeze = false;

private:
    struct SlotSprite {
        const RegionAttachment* attachment = nullptr;
        SpritePtr sprite;
    };
    const Sprite* SpriteFor(size_t slotIndex, const RegionAttachment& attachment);
    void Flush(DrawContext& context, Texture* texture);

    std::string _dataPath;
    SkeletonDataPtr _data;
    std::unique_ptr<engine::Skeleton> _skeleton;
    std::unique_ptr<engine::AnimationState> _state;
    std::unique_ptr<Skin> _composedSkin;
    // Sprite of each slot's current attachment, so sprites load when first drawn
    // and only what is shown stays referenced.
    std::vector<SlotSprite> _slotSprites;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
