/*
 * Plays animations on tracks in two phases. Update moves each track's clock through Advance, which
 * hands over to queued entries and collects completion callbacks, then runs those callbacks once
 * all tracks have moved. Apply then writes the pose: first the resets of ended animations, then
 * each started entry from the lowest track up. The toReset lists link the phases: replacing,
 * clearing or ending an entry notes its animation there, and the next Apply empties them.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {
namespace {

constexpr const char* kTag = "Skeleton";

// Keeps each animation once per list, since one reset restores all it keys. The pointer is raw, so
// the animation must live until the next Apply.
void NoteReset(std::vector<const Animation*>& toReset, const Animation* animation) {
    if (animation && std::find(toReset.begin(), toReset.end(), animation) == toReset.end()) {
        toReset.push_back(animation);
    }
}

}  // namespace

float TrackEntry::AnimationTime() const {
    if (!animation)
        return 0.0f;
    double t = Time();
    double d = animation->duration;
    // Covers NaN and negative times as well as animations without length, for which fmod has no
    // useful result.
    if (!(t > 0.0) || d <= 0.0)
        return 0.0f;
    // Wrapped in double: a float track time hours long has lost the frame's fraction.
    return static_cast<float>(loop ? std::fmod(t, d) : std::min(t, d));
}

AnimationState::AnimationState(SkeletonDataPtr data) : _data(std::move(data)) {}

AnimationState::Track* AnimationState::GetTrack(int track, bool create) {
    if (track < 0 || track >= MAX_TRACKS) {
        LOG_ERROR(kTag, "track %d is outside 0..%d", track, MAX_TRACKS - 1);
        return nullptr;
    }
    if (static_cast<size_t>(track) >= _tracks.size()) {
        if (!create)
            return nullptr;
        // Growing may move the Track objects, so no Track pointer may be kept across this call.
        // TrackEntry pointers survive because the entries sit behind unique_ptr.
        _tracks.resize(track + 1);
    }
    return &_tracks[track];
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    const Animation* animation = _data ? _data->FindAnimation(name) : nullptr;
    if (!animation)
        return nullptr;
    return SetAnimation(track, animation, loop);
}

TrackEntry* AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
    if (!animation)
        return nullptr;
    Track* t = GetTrack(track, true);
    if (!t)
        return nullptr;
    // Noted even when the same animation restarts; Apply resets first and poses after, so the new
    // entry still wins.
    if (t->current)
        NoteReset(t->toReset, t->current->animation);
    // Queued entries have never posed the skeleton and need no reset.
    t->queue.clear();
    t->current = std::make_unique<TrackEntry>();
    t->current->animation = animation;
    t->current->loop = loop;
    return t->current.get();
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* animation = _data ? _data->FindAnimation(name) : nullptr;
    if (!animation)
        return nullptr;
    Track* t = GetTrack(track, true);
    if (!t)
        return nullptr;
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    TrackEntry* last = !t->queue.empty() ? t->queue.back().get() : t->current.get();
    // With nothing to follow, the delay becomes a wait of the entry's own, counted down in
    // Advance.
    if (!last) {
        entry->delay = std::max(0.0f, delay);
        t->current = std::move(entry);
        return t->current.get();
    }
    // startAt is measured on the previous entry's clock and fixed here, when queueing.
    if (delay > 0) {
        entry->startAt = delay;
    } else {
        double d = last->animation->duration;
        double end = d;
        // A looping entry already playing ends with the loop it is in.
        if (last == t->current.get() && last->loop && d > 0)
            end = (std::floor(last->Time() / d) + 1.0) * d;
        entry->startAt = std::max(0.0, end + delay);
    }
    t->queue.push_back(std::move(entry));
    return t->queue.back().get();
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size())
        return nullptr;
    return _tracks[track].current.get();
}

// Empties the track but keeps the Track itself, because its toReset list must last until the next
// Apply.
void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= _tracks.size())
        return;
    Track& t = _tracks[track];
    if (t.current)
        NoteReset(t.toReset, t.current->animation);
    t.current.reset();
    t.queue.clear();
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < _tracks.size(); ++i)
        ClearTrack(static_cast<int>(i));
}

void AnimationState::NoteCompletions(TrackEntry& entry, double from, double to) {
    double d = entry.animation->duration;
    bool complete;
    if (entry.loop) {
        // Compares the loop number before and after the step: with a duration of 2, going from 1.9
        // to 2.1 moves it from 0 to 1. Landing exactly on 2 counts in that step and not again in
        // the next.
        complete = d > 0 && std::floor(to / d) > std::floor(from / d);
    } else {
        // The entry stays current past its end, so the flag stops later steps from reporting
        // again. Seeking back does not clear it.
        complete = !entry.completed && to >= d;
        if (complete)
            entry.completed = true;
    }
    // Stores a copy, because a handover in the same Update may destroy the entry before the call
    // is made.
    if (complete && entry.onComplete)
        _completions.push_back(entry.onComplete);
}

void AnimationState::Advance(Track& track, double delta) {
    if (!track.current) {
        if (track.queue.empty())
            return;
        track.current = std::move(track.queue.front());
        track.queue.pop_front();
    }
    double remaining = delta;
    // Each pass either finishes the step or hands over to a queued entry.
    for (int guard = 0; guard < 64; ++guard) {
        TrackEntry* cur = track.current.get();
        if (cur->delay > 0) {
            if (remaining < cur->delay) {
                cur->delay -= remaining;
                return;
            }
            // Time left over from the wait goes into playing: a step of 0.5 against a delay of 0.3
            // plays 0.2.
            remaining -= cur->delay;
            cur->delay = 0;
        }
        double from = cur->Time();
        TrackEntry* next = track.queue.empty() ? nullptr : track.queue.front().get();
        if (next && from + remaining >= next->startAt) {
            // With the clock at 1.9, a step of 0.3 and startAt 2, the old entry gets 0.1 and the
            // next one 0.2. The max keeps an entry already past startAt from being moved back.
            double step = std::max(0.0, next->startAt - from);
            cur->SetTime(from + step);
            NoteCompletions(*cur, from, from + step);
            remaining -= step;
            NoteReset(track.toReset, cur->animation);
            // Destroys the old entry, so cur must not be used after this line.
            track.current = std::move(track.queue.front());
            track.queue.pop_front();
            continue;
        }
        cur->SetTime(from + remaining);
        NoteCompletions(*cur, from, from + remaining);
        return;
    }
}

void AnimationState::Update(float deltaTime) {
    // Also turns NaN into 0. Tracks still advance by zero, so an entry whose start has been
    // reached can take over.
    if (!(deltaTime > 0.0f))
        deltaTime = 0.0f;
    for (Track& t : _tracks) {
        float entryScale = t.current ? t.current->timeScale : 1.0f;
        Advance(t, static_cast<double>(deltaTime) * timeScale * entryScale);
    }
    if (_completions.empty())
        return;
    // Swapped into a local list so that callbacks may change the state, or even call Update,
    // without disturbing this loop.
    std::vector<std::function<void()>> calls;
    calls.swap(_completions);
    for (auto& call : calls)
        call();
}

void AnimationState::Apply(Skeleton& skeleton) {
    // Every reset goes first, so an animation ending on a high track cannot undo a lower track's pose.
    for (Track& t : _tracks) {
        for (const Animation* a : t.toReset)
            a->ResetToSetup(skeleton);
        // The reset reaches just the skeleton passed in this call, so one state should drive one
        // skeleton.
        t.toReset.clear();
    }
    for (Track& t : _tracks) {
        if (t.current && t.current->delay <= 0) {
            // Sampled at the precisely wrapped time; a local time never needs wrapping again.
            t.current->animation->Apply(skeleton, t.current->AnimationTime(), false);
        }
    }
}

}  // namespace engine
