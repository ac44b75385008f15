// The skeleton JSON reader, then the data it accepts put to work: every skin
// and attachment, every animation played, queued, looped and cleared.
// Checked: a refusal names its reason, and once every track is cleared the
// next Apply returns every bone and slot colour to the setup pose.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/resources/JsonLimits.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same gate as Resources::LoadJson, which SkeletonData::Load reads through.
    if (!engine::JsonDepthWithin(text))
        return 0;
    // With exceptions switched off, bad syntax comes back as a discarded value instead of a throw,
    // so it has to be tested before use.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        return 0;
    std::string error;
    engine::SkeletonDataPtr skeletonData = engine::SkeletonData::Parse(document, "fuzz", &error);
    if (!skeletonData) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!skeletonData->Bones().empty());
    // Parents must come before their children, so one forward pass can build world transforms and
    // no bone can be its own ancestor.
    for (const engine::BoneData& bone : skeletonData->Bones())
        FUZZ_CHECK(bone.parent < bone.index);

    engine::Skeleton skeleton(skeletonData);
    skeleton.SetToSetupPose();
    skeleton.UpdateWorldTransform();
    for (const auto& [name, skin] : skeletonData->Skins()) {
        skeleton.SetSkin(skin.get());
        for (const auto& [key, attachment] : skin->Entries()) {
            const auto& slots = skeletonData->Slots();
            // The slot number is signed, so a negative one is ruled out before the cast; the
            // lookup below indexes with it.
            FUZZ_CHECK(key.slot >= 0 && static_cast<size_t>(key.slot) < slots.size());
            skeleton.SetAttachment(slots[key.slot].name, key.name);
        }
        skeleton.UpdateWorldTransform();
    }
    skeleton.SetSkin(nullptr);

    engine::AnimationState state(skeletonData);
    const auto& animations = skeletonData->Animations();
    int track = 0;
    for (const engine::Animation& animation : animations) {
        // Even-numbered animations loop and odd ones play once, while the queued copies mix both
        // kinds. Animation 0 loops on track 0, then is queued there without looping and, with a
        // 0.25 delay, queued looping on the following track.
        const bool loop = (track & 1) == 0;
        engine::TrackEntry* entry =
            state.SetAnimation(track % engine::AnimationState::MAX_TRACKS, &animation, loop);
        FUZZ_CHECK(entry);
        state.AddAnimation(track % engine::AnimationState::MAX_TRACKS, animation.name, !loop, 0.0f);
        state.AddAnimation((track + 1) % engine::AnimationState::MAX_TRACKS, animation.name, loop, 0.25f);
        ++track;
        // Bounds the work one input can cause, however many animations it declares.
        if (track >= 64)
            break;
    }
    // The steps cover no time at all, ordinary frames, and jumps long enough to pass many loop
    // ends or queued entries in one update.
    for (float dt : {0.0f, 1.0f / 60.0f, 0.5f, 3.0f, 1.0f / 60.0f, 100.0f}) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        for (int t = 0; t < engine::AnimationState::MAX_TRACKS; ++t) {
            if (engine::TrackEntry* current = state.GetCurrent(t)) {
                float at = current->AnimationTime();
                // Both ends are allowed, so an animation of zero length must report exactly 0. A
                // NaN time fails as well, since it compares false.
                FUZZ_CHECK(at >= 0.0f && at <= current->animation->duration);
            }
        }
    }

    state.ClearTracks();
    state.Apply(skeleton);
    for (const engine::Bone& bone : skeleton.Bones()) {
        // Compared exactly: a pose that only blends back close to the setup values fails.
        FUZZ_CHECK(bone.x == bone.data->x && bone.y == bone.data->y && bone.rotation == bone.data->rotation);
        FUZZ_CHECK(bone.scaleX == bone.data->scaleX && bone.scaleY == bone.data->scaleY);
    }
    for (const engine::Slot& slot : skeleton.Slots())
        FUZZ_CHECK(slot.color == slot.data->color);
    return 0;
}
