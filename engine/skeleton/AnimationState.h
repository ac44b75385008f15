// Plays animations on numbered tracks. Tracks apply in ascending order, so a
// higher track overrides the properties it keys; properties nobody keys keep
// their value. When a track's animation ends or is replaced, the properties
// it keyed return to the setup pose at the next Apply.
//
// Timing: a track's time advances by dt * state timeScale * entry timeScale.
// A looping entry samples fmod(time, duration); a non-looping one holds its
// last pose past the end (and stays current until replaced or cleared).
// Track time is kept in double precision, so an idle loop left running for
// days keeps its pace; trackTime mirrors it, and writing trackTime seeks.
// A queued entry (AddAnimation) starts `delay` seconds after the previous
// entry started, or, with delay <= 0, when the previous entry reaches its end
// (for a looping one, the end of the loop it is in when queued).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton;

struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float trackTime = 0;  // seconds played (scaled), 0 until the delay has passed; writing it seeks
    float delay = 0;      // seconds still to wait before starting
    float timeScale = 1;
    // Called each time a loop completes, or once when a non-looping entry reaches
    // its end; after the whole Update, so it may change the state.
    std::function<void()> onComplete;

    // The time inside the animation that Apply samples.
    float AnimationTime() const;
    bool IsComplete() const { return animation && !loop && Time() >= animation->duration; }

private:
    friend class AnimationState;
    // The precise track time; follows trackTime when someone wrote to it.
    double Time() const { return static_cast<float>(_time) == trackTime ? _time : trackTime; }
    void SetTime(double t) {
        _time = t;
        trackTime = static_cast<float>(t);
    }
    double _time = 0;
    double startAt = 0;  // queued entries: previous entry's track time at which this one starts
    bool completed = false;
};

class AnimationState {
public:
    static constexpr int MAX_TRACKS = 16;

    explicit AnimationState(SkeletonDataPtr data);

    // Replaces what the track plays and drops its queue. nullptr (logged) for
    // an unknown animation or track; the track is then left as it was.
    // The returned entry stays valid until it is replaced, cleared or ended by a queued one.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    TrackEntry* SetAnimation(int track, const Animation* animation, bool loop);
    // Queues after the track's last entry (see the timing note above).
    TrackEntry* AddAnimation(int track, std::string_view name, bool loop, float delay = 0);
    TrackEntry* GetCurrent(int track);
    void ClearTrack(int track);
    void ClearTracks();

    void Update(float deltaTime);
    void Apply(Skeleton& skeleton);

    // Multiplies every track's time step.
    float timeScale = 1;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
        std::vector<const Animation*> toReset;  // ended animations whose keyed properties return to setup
    };
    Track* GetTrack(int track, bool create);
    void Advance(Track& track, double delta);
    void NoteCompletions(TrackEntry& entry, double from, double to);

    SkeletonDataPtr _data;
    std::vector<Track> _tracks;
    std::vector<std::function<void()>> _completions;  // gathered during Update, called after it
};

}  // namespace engine
