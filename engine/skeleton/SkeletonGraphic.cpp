/*
 * Plays a skeleton and turns its slots into textured triangles. Initialize builds the skeleton and
 * the animation state from shared data and applies the initial look; until it succeeds, Update and
 * Draw do nothing. Update advances the clock, applies the animation and computes world matrices.
 * Draw walks the slots in order and gathers quads in _vertices and _indices, which Flush sends out
 * when the texture changes. Sprites are fetched per slot while drawing and kept until the slot
 * shows another attachment.
 */
#include "engine/skeleton/SkeletonGraphic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SpritePieces.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {
constexpr const char* kTag = "Skeleton";
}

SkeletonGraphic::SkeletonGraphic(std::string name) : Node(std::move(name)) {}

SkeletonGraphic::~SkeletonGraphic() = default;

// Clearing the path keeps a later Initialize(true) from loading over the given data. Dropping the
// skeleton makes Initialize(false) build anew instead of returning early. Null data leaves the
// graphic empty, with an error logged.
void SkeletonGraphic::SetSkeletonData(SkeletonDataPtr data) {
    _data = std::move(data);
    _dataPath.clear();
    _skeleton.reset();
    _state.reset();
    Initialize(false);
}

bool SkeletonGraphic::Initialize(bool overwrite) {
    if (_skeleton && !overwrite)
        return true;
    // With overwrite the path wins over data already held; otherwise it is read only when there is
    // no data. A failed reload therefore also takes away the old skeleton.
    if (!_dataPath.empty() && (overwrite || !_data))
        _data = SkeletonData::Load(_dataPath);
    if (!_data) {
        LOG_ERROR(kTag, "'%s' has no skeleton data%s%s", Name().c_str(), _dataPath.empty() ? "" : " from ",
                  _dataPath.c_str());
        _skeleton.reset();
        _state.reset();
        return false;
    }
    _skeleton = std::make_unique<engine::Skeleton>(_data);
    _state = std::make_unique<engine::AnimationState>(_data);
    // The old skeleton, which may have pointed into this skin, is already gone, so the skin can be
    // released.
    _composedSkin.reset();
    // SpriteFor indexes this by slot, so its size must match the new data. Clearing also forgets
    // attachment addresses of the old data, which new attachments might reuse.
    _slotSprites.assign(_data->Slots().size(), SlotSprite{});
    if (initialSkins.size() == 1) {
        SetSkin(initialSkins.front());
    } else if (initialSkins.size() > 1) {
        SetSkinComposed(initialSkins);
    }
    if (!startingAnimation.empty()) {
        _state->SetAnimation(0, startingAnimation, startingLoop);
        // Puts the starting pose in place without waiting for the first Update.
        _state->Apply(*_skeleton);
    }
    _skeleton->UpdateWorldTransform();
    return true;
}

bool SkeletonGraphic::SetSkin(std::string_view name) {
    if (!_skeleton)
        return false;
    if (!_skeleton->SetSkin(name))
        return false;
    _skeleton->SetSlotsToSetupPose();
    return true;
}

// With names {"body", "nope", "hat"} and no skin "nope", two skins are merged and 2 is returned.
// When no name is found the skeleton still gets the composed skin, which is then empty.
int SkeletonGraphic::SetSkinComposed(const std::vector<std::string>& names) {
    if (!_skeleton)
        return 0;
    // Built aside and swapped in, so the skeleton never points into a half-made skin.
    auto composed = std::make_unique<Skin>("composed");
    int found = 0;
    for (const std::string& n : names) {
        if (const Skin* s = _data->FindSkin(n)) {
            composed->AddSkin(*s);
            ++found;
        }
    }
    // The skeleton must move to the new skin before the next line destroys the previous one, or it
    // would hold a dangling pointer.
    _skeleton->SetSkin(composed.get());
    _composedSkin = std::move(composed);
    _skeleton->SetSlotsToSetupPose();
    return found;
}

void SkeletonGraphic::Update(float deltaTime) {
    if (!_skeleton)
        return;
    // Freezing stops only the clock; the state is still applied at its current time. With
    // timeScale 0.5 a step of 0.02 advances the animation by 0.01.
    if (!freeze)
        _state->Update(deltaTime * timeScale);
    _state->Apply(*_skeleton);
    _skeleton->UpdateWorldTransform();
}

// The attachment's address tells whether the cached sprite still fits. A failed load is cached as
// null as well, so it is not repeated every frame. The returned pointer lasts only as long as the
// cache entry holds the sprite.
const Sprite* SkeletonGraphic::SpriteFor(size_t slotIndex, const RegionAttachment& attachment) {
    SlotSprite& cached = _slotSprites[slotIndex];
    if (cached.attachment != &attachment) {
        cached.attachment = &attachment;
        Resources* resources = RunContext::Current().resources;
        cached.sprite = resources ? resources->LoadSprite(attachment.path) : nullptr;
    }
    return cached.sprite.get();
}

// Both buffers are emptied after drawing because the indices of the next batch start from zero
// again. An empty batch is skipped, as happens when the first visible slot has a texture.
void SkeletonGraphic::Flush(DrawContext& context, Texture* texture) {
    if (_indices.empty())
        return;
    context.DrawDeviceTriangles(texture, _vertices, _indices);
    _vertices.clear();
    _indices.clear();
}

void SkeletonGraphic::Draw(DrawContext& context) {
    if (!_skeleton)
        return;
    // Poses set by game code after Update show in the same frame.
    _skeleton->UpdateWorldTransform();
    Color tint = color * _skeleton->color;
    const auto& slots = _skeleton->Slots();
    const auto& bones = _skeleton->Bones();
    // Null also stands for flat colour quads, so neighbouring ones share a batch and the first of
    // them needs no flush.
    Texture* batchTexture = nullptr;
    _vertices.clear();
    _indices.clear();
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& slot = slots[i];
        const RegionAttachment* a = slot.attachment;
        if (!a)
            continue;
        Color c = tint * slot.color * a->color;
        // Tested before the sprite lookup, so a fully transparent slot does not load anything.
        if (c.a <= 0.0f)
            continue;
        Texture* texture = nullptr;
        const Sprite* pieced = nullptr;
        Vec2 uv0{0, 0}, uv1{1, 1};  // top-left and bottom-right in texture uv (y-down)
        if (!a->path.empty()) {
            const Sprite* sprite = SpriteFor(i, *a);
            texture = sprite ? sprite->DrawTexture() : nullptr;
            if (!texture)
                continue;
            if (sprite->Pieced())
                pieced = sprite;
            // The lower bound of 1 keeps the divisions valid. A region at x 64 with width 32 in a
            // texture 256 wide spans u 0.25 to 0.375; flipX swaps these two.
            float tw = static_cast<float>(std::max(1, texture->Width()));
            float th = static_cast<float>(std::max(1, texture->Height()));
            uv0 = {sprite->region.x / tw, sprite->region.y / th};
            uv1 = {(sprite->region.x + sprite->region.w) / tw, (sprite->region.y + sprite->region.h) / th};
            if (sprite->flipX) {
                std::swap(uv0.x, uv1.x);
                // Divided by the width to bring the shift into uv units; the clamp below keeps u
                // from passing the texture's right edge.
                const float shift = context.Device().MirrorShiftFor(*texture) / tw;
                uv0.x = std::min(1.0f, uv0.x + shift);
                uv1.x = std::min(1.0f, uv1.x + shift);
            }
            if (sprite->page && texture->Level() > 0) {
                const Affine& bone = bones[slot.bone].world;
                // Bottom and left edges of the quad as drawn. Their lengths over the region's size
                // give the scale whatever the rotation: with an unscaled bone, an edge of 50 units
                // at scale 2 over a region 100 wide gives 1.
                const Vec2 across = bone.ApplyVector(a->corners[1] - a->corners[0]) * scale;
                const Vec2 up = bone.ApplyVector(a->corners[3] - a->corners[0]) * scale;
                context.NoteSpriteScale(
                    *sprite,
                    {std::hypot(across.x, across.y) / static_cast<float>(std::max(1, sprite->region.w)),
                     std::hypot(up.x, up.y) / static_cast<float>(std::max(1, sprite->region.h))});
            }
        }
        // Slots keep their draw order, so quads are never regrouped by texture: a run of A, A, B,
        // A costs three draws.
        if (texture != batchTexture) {
            Flush(context, batchTexture);
            batchTexture = texture;
        }
        const Affine& m = bones[slot.bone].world;
        if (pieced) {
            // Three corners are enough, since an affine transform keeps the quad a parallelogram.
            PieceFrame frame;
            frame.topLeft = context.ToDevice(m.Apply(a->corners[3]) * scale);
            frame.topRight = context.ToDevice(m.Apply(a->corners[2]) * scale);
            frame.bottomLeft = context.ToDevice(m.Apply(a->corners[0]) * scale);
            frame.x1 = static_cast<float>(pieced->region.w);
            frame.y1 = static_cast<float>(pieced->region.h);
            AppendPieces(*pieced, *texture, context.Device(), frame, c, _vertices, _indices);
            continue;
        }
        int base = static_cast<int>(_vertices.size());
        // In corner order, from bottom-left. As v grows downwards, the bottom corners take uv1.y.
        const Vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
        for (int k = 0; k < 4; ++k)
            _vertices.push_back(Vertex{context.ToDevice(m.Apply(a->corners[k]) * scale), c, uvs[k]});
        // Two triangles sharing the diagonal from corner 0 to corner 2. The second plain quad of a
        // batch, with base 4, gives 4, 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3})
            _indices.push_back(base + k);
    }
    Flush(context, batchTexture);
}

// Current values serve as fallbacks for the props read here. A "skin" prop replaces the whole
// list, even when its value is malformed and leaves the list empty. All fields are set before
// Initialize(true), which builds the look from them.
void SkeletonGraphic::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    _dataPath = PropString(props, "skeleton", _dataPath, context);
    if (auto it = props.find("skin"); it != props.end()) {
        initialSkins.clear();
        if (it->is_string()) {
            initialSkins.push_back(it->get<std::string>());
        } else if (it->is_array()) {
            for (const auto& n : *it) {
                if (n.is_string()) {
                    initialSkins.push_back(n.get<std::string>());
                } else {
                    context.Error("props.skin entries must be skin names");
                }
            }
        } else {
            context.Error("props.skin must be a skin name or a list of them");
        }
    }
    startingAnimation = PropString(props, "animation", startingAnimation, context);
    startingLoop = PropBool(props, "loop", startingLoop, context);
    scale = PropFloat(props, "scale", scale, context);
    timeScale = PropFloat(props, "timeScale", timeScale, context);
    freeze = PropBool(props, "freeze", freeze, context);
    // Missing data is logged by Initialize and leaves an empty graphic, like a missing sprite.
    if (!_dataPath.empty())
        Initialize(true);
}

}  // namespace engine
