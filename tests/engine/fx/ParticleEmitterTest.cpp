/*
 * Steps a scene by hand and checks what its particle emitters do: how many particles live, how
 * they move, and what they draw. Tests set an emitter's public fields, call Play, and advance it
 * through Scene::Update, then read its particles directly or the calls a RecordingDevice
 * collected. Emitters draw their random values from the shared Random engine, so the fixture seeds
 * it before each test to make the results repeat. A burst at time 0 fires in the first update
 * after Play, even one of zero length, which several tests use to get particles of age zero.
 */
#include "engine/fx/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Particles : public testing::Test {
protected:
    void SetUp() override { Random::Engine().Seed(1234); }

    // An emitter in the scene, stopped, ready to be configured and played.
    ParticleEmitter* AddEmitter() {
        // An emitter starts by itself when it joins an active scene, so it is stopped and emptied
        // before the test sets it up. The short cycle without a loop and the fixed one-second
        // lifetime are defaults that tests override where needed.
        auto* e = _scene.Root()->Add<ParticleEmitter>();
        e->Stop();
        e->Clear();
        e->loop = false;
        e->duration = 0.1f;
        e->lifetime = {1, 1};
        return e;
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest step. Without it 0.5 / kStep could come out just
        // under 30 in float and lose a step.
        int steps = static_cast<int>(seconds / kStep + 0.5f);
        for (int i = 0; i < steps; ++i)
            _scene.Update(kStep);
    }
    const std::vector<RecordingDevice::Call>& DrawFrame() {
        // Drops the calls of earlier frames, so the result holds this frame alone. The returned
        // reference points into the device and changes with the next DrawFrame.
        _device.Reset();
        DrawContext context(_device, {1080, 1920}, 1.0f);
        _scene.Draw(context);
        return _device.Calls();
    }

    // The device outlives the scene: textures the emitters hold release into it.
    RecordingDevice _device{1080, 1920};
    Scene _scene;
};

TEST_F(Particles, ABurstOfNGivesNLiveParticlesCappedByThePool) {
    ParticleEmitter* e = AddEmitter();
    e->bursts = {{0, 25}};
    e->Play();
    _scene.Update(kStep);
    EXPECT_EQ(e->ParticleCount(), 25);

    // The second emitter asks for the same 25 particles, but its pool of 10 sets the limit and the
    // rest of the burst is dropped.
    ParticleEmitter* small = AddEmitter();
    small->SetMaxParticles(10);
    small->bursts = {{0, 25}};
    small->Play();
    _scene.Update(kStep);
    EXPECT_EQ(small->ParticleCount(), 10);
}

TEST_F(Particles, AllDeadAfterTheLongestLifetime) {
    ParticleEmitter* e = AddEmitter();
    e->lifetime = {0.4f, 0.8f};
    e->bursts = {{0, 40}};
    e->Play();
    // At 0.5 s the test stands between the shortest lifetime (0.4) and the longest (0.8), so some
    // particles must be gone and some left. The second run ends at 0.85 s, past the longest.
    Run(0.5f);
    EXPECT_GT(e->ParticleCount(), 0);
    EXPECT_LT(e->ParticleCount(), 40);  // the short-lived ones went first
    // The 0.1 s cycle ended long ago; live particles alone keep IsPlaying true.
    EXPECT_TRUE(e->IsPlaying());
    Run(0.35f);
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_FALSE(e->IsPlaying());
}

TEST_F(Particles, ContinuousRateEmitsItsCountOverTheCycle) {
    ParticleEmitter* e = AddEmitter();
    e->duration = 1;
    e->rate = 30;
    // Longer than the whole test, so no particle dies and the live count equals the number
    // emitted.
    e->lifetime = {5, 5};
    e->Play();
    Run(0.5f);
    EXPECT_NEAR(e->ParticleCount(), 15, 1);
    // Now at 1.05 s, just past the end of the cycle. The total must be exactly 30 * 1, while
    // halfway through a difference of one is allowed for the fraction still building up.
    Run(0.55f);
    EXPECT_EQ(e->ParticleCount(), 30);
    EXPECT_FALSE(e->IsEmitting());
    Run(1.0f);
    EXPECT_EQ(e->ParticleCount(), 30);  // no more once the cycle is over
}

TEST_F(Particles, LoopingBurstsFireEveryCycle) {
    ParticleEmitter* e = AddEmitter();
    e->loop = true;
    e->duration = 0.5f;
    e->bursts = {{0, 3}};
    e->lifetime = {10, 10};
    e->Play();
    // Steps of 0.25 are exact in binary, so the fourth update lands right on 1.0 and the third
    // cycle's burst counts: 3 * 3 = 9.
    for (int i = 0; i < 4; ++i)
        _scene.Update(0.25f);  // cycles start at 0, 0.5 and 1.0
    EXPECT_EQ(e->ParticleCount(), 9);
}

TEST_F(Particles, StopEndsEmissionButLiveParticlesFinish) {
    ParticleEmitter* e = AddEmitter();
    e->loop = true;
    e->rate = 100;
    e->lifetime = {0.5f, 0.5f};
    e->Play();
    Run(0.3f);
    // About 100 * 0.3 = 30 particles, none of them old enough to have died.
    int live = e->ParticleCount();
    ASSERT_GT(live, 20);
    e->Stop();
    // Stop ends emission only. IsPlaying turns false once the last particle dies, at most 0.5 s
    // later.
    EXPECT_TRUE(e->IsPlaying());
    _scene.Update(kStep);
    EXPECT_LE(e->ParticleCount(), live);
    EXPECT_GT(e->ParticleCount(), 0);
    Run(0.55f);
    EXPECT_EQ(e->ParticleCount(), 0);
    EXPECT_FALSE(e->IsPlaying());

    // Clear drops live particles at once.
    e->Play();
    Run(0.2f);
    ASSERT_GT(e->ParticleCount(), 0);
    e->Clear();
    EXPECT_EQ(e->ParticleCount(), 0);
}

// Plays an emitter with a wide range in every random property, so that a different order or number
// of random draws shows in the result. After 45 steps (0.75 s, several cycles) it returns four
// floats for each live particle. Emitters of earlier traces stay in the scene, which is why each
// is silenced at the end.
std::vector<float> Trace(Scene& scene, ParticleEmitter* e) {
    e->bursts = {{0, 12}};
    e->loop = true;
    e->duration = 0.2f;
    e->rate = 40;
    e->spread = 120;
    e->speed = {50, 400};
    e->radius = 30;
    e->rotationSpeed = {-90, 90};
    e->lifetime = {0.3f, 1.2f};
    e->Play();
    for (int i = 0; i < 45; ++i)
        scene.Update(kStep);
    std::vector<float> out;
    for (int i = 0; i < e->ParticleCount(); ++i) {
        const auto& p = e->Particles()[i];
        out.insert(out.end(), {p.position.x, p.position.y, p.rotation, p.life});
    }
    // Quiet, so the next trace alone draws from the generator.
    e->Stop();
    e->Clear();
    return out;
}

TEST_F(Particles, TheSameSeedRepeatsTheSameParticles) {
    // Seeded before the emitter is added, so whatever is drawn while it is set up repeats too.
    Random::Engine().Seed(77);
    std::vector<float> first = Trace(_scene, AddEmitter());
    Random::Engine().Seed(77);
    std::vector<float> second = Trace(_scene, AddEmitter());
    Random::Engine().Seed(78);
    std::vector<float> other = Trace(_scene, AddEmitter());
    ASSERT_FALSE(first.empty());
    // Compared exactly, without a tolerance: the same seed must lead through the same calculations
    // to the same bits.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST_F(Particles, GravityPullsParticlesDownOverTime) {
    ParticleEmitter* e = AddEmitter();
    e->speed = {0, 0};
    e->gravity = {0, -1000};
    e->bursts = {{0, 5}};
    e->Play();
    // Fires the burst and gives a first position to measure from. The one-second lifetime outlasts
    // all 31 steps, so index 0 stays the same particle throughout.
    _scene.Update(kStep);
    float previous = e->Particles()[0].position.y;
    float previousSpeed = 0;
    for (int i = 0; i < 30; ++i) {
        _scene.Update(kStep);
        float y = e->Particles()[0].position.y;
        float fell = previous - y;
        EXPECT_GT(fell, previousSpeed) << "step " << i;  // falling faster each step
        previousSpeed = fell;
        previous = y;
    }
    // About g t^2 / 2 after half a second.
    EXPECT_NEAR(e->Particles()[0].position.y, -0.5f * 1000 * 0.5f * 0.5f, 10.0f);
}

TEST_F(Particles, DirectionAndSpreadAimTheVelocity) {
    ParticleEmitter* e = AddEmitter();
    e->direction = 0;
    e->spread = 60;
    e->speed = {100, 100};
    e->bursts = {{0, 50}};
    e->Play();
    // A zero-length update fires the burst without moving or ageing anything, so the velocities
    // are read as emitted.
    _scene.Update(0);
    for (int i = 0; i < e->ParticleCount(); ++i) {
        Vec2 v = e->Particles()[i].velocity;
        float angle = std::atan2(v.y, v.x) * 180.0f / 3.14159265f;
        // The spread is the full width of the cone, so 60 degrees means at most 30 to either side
        // of direction 0, the positive x axis.
        EXPECT_LE(std::fabs(angle), 30.001f);
        EXPECT_NEAR(v.Length(), 100, 1e-3f);
    }
}

TEST_F(Particles, DrawsOneBatchWithSizeAndColourOverLife) {
    ParticleEmitter* e = AddEmitter();
    e->speed = {0, 0};
    e->startSize = 20;
    e->endSize = 60;
    e->startColor = Color{1, 1, 1, 1};
    e->endColor = Color{1, 0, 0, 0};
    e->bursts = {{0, 3}};
    e->Play();
    // Emitting at age zero first makes the following 0.5 s exactly half of the one-second life,
    // where size and colour are halfway.
    _scene.Update(0);
    Run(0.5f);
    const auto& calls = DrawFrame();
    ASSERT_EQ(calls.size(), 1u) << _device.WriteStream();
    EXPECT_EQ(calls[0].texture, "fx/soft-dot");
    // Three particles at six each, two triangles per quad, all in one call.
    EXPECT_EQ(calls[0].count, 18);
    EXPECT_NEAR(calls[0].dst.w, 40, 0.01f);  // halfway from 20 to 60
    EXPECT_NEAR(calls[0].color.g, 0.5f, 1e-3f);
    EXPECT_NEAR(calls[0].color.a, 0.5f, 1e-3f);
}

TEST_F(Particles, WorldParticlesStayPutWhenTheNodeMovesLocalOnesFollow) {
    ParticleEmitter* world = AddEmitter();
    ParticleEmitter* local = AddEmitter();
    local->space = ParticleEmitter::Space::Local;
    for (ParticleEmitter* e : {world, local}) {
        e->speed = {0, 0};
        e->bursts = {{0, 1}};
        e->Play();
    }
    // Both particles are emitted while the nodes are still at the centre, x = 540 on the 1080-wide
    // canvas. The nodes move afterwards with no further update, so the difference has to come from
    // drawing.
    _scene.Update(0);
    world->Rect().anchoredPosition = {200, 0};
    local->Rect().anchoredPosition = {200, 0};
    const auto& calls = DrawFrame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[0].dst.x + calls[0].dst.w / 2, 540, 0.01f);        // emitted at the old place
    EXPECT_NEAR(calls[1].dst.x + calls[1].dst.w / 2, 540 + 200, 0.01f);  // carried along
}

TEST_F(Particles, PlayOnAwakeStartsWhenActivatedAndPrefabPropsApply) {
    RegisterEngineTypes();
    nlohmann::json doc = {{"type", "ParticleEmitter"},
                          {"name", "Sparkle"},
                          {"props",
                           {{"duration", 0.5},
                            {"loop", false},
                            {"bursts", {{{"time", 0}, {"count", 7}}}},
                            {"lifetime", {0.2, 0.4}},
                            {"gravity", -500},
                            {"space", "local"},
                            {"maxParticles", 32}}}};
    std::string error;
    std::unique_ptr<Node> node =
        Prefab::InstantiateJson(std::make_shared<const nlohmann::json>(doc), "Sparkle", &error);
    ASSERT_TRUE(node) << error;
    auto* e = dynamic_cast<ParticleEmitter*>(node.get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->MaxParticles(), 32);
    EXPECT_EQ(e->space, ParticleEmitter::Space::Local);
    // The single number in the prefab is taken as the vertical part, with x left at 0.
    EXPECT_EQ(e->gravity, Vec2(0, -500));
    // The node belongs to no scene yet, so play on awake must not have started it.
    EXPECT_FALSE(e->IsEmitting());
    // The scene takes ownership here. The raw pointer e stays valid because the node itself does
    // not move.
    _scene.Root()->AddChild(std::move(node));
    EXPECT_TRUE(e->IsEmitting());
    _scene.Update(kStep);
    EXPECT_EQ(e->ParticleCount(), 7);

    // Both properties are wrong: an unknown space name, and a word where a range belongs. Such a
    // prefab yields no node at all, and the error has to name the space property.
    nlohmann::json bad = {{"type", "ParticleEmitter"},
                          {"props", {{"space", "screen"}, {"lifetime", "long"}}}};
    EXPECT_EQ(Prefab::InstantiateJson(std::make_shared<const nlohmann::json>(bad), "Bad", &error), nullptr);
    EXPECT_NE(error.find("space"), std::string::npos) << error;
}

}  // namespace
