// Playback: which animation and picture are current and since when, the
// per-frame clock that moves on to the next picture and starts animations by
// itself in the minutes :00 and :30, and the attraction that pulls the
// elements towards the current picture. Reads the store, never changes it.
#pragma once

#include <cstdint>
#include <string>

#include "animation/store.h"
#include "base/random.h"
#include "elements/elements.h"

struct Playback {
    bool playing = false;       // while an animation plays
    int current_animation = 0;  // index into the store's animations
    int current_picture = 0;    // index into the current animation's pictures
    std::int64_t picture_start = 0;  // the clock when the current picture became current
};

// The clocks playback reads: whole seconds, and the minute of the local time
// at such a second (-1 when it has none). Tests give their own.
struct Clock {
    std::int64_t (*now)();
    int (*local_minute)(std::int64_t when);
};
extern const Clock system_clock;

// True when the store's animation at index exists and can be played: at
// least one picture, and every picture with at least one line and one circle.
bool animation_playable(const Store& st, int index);

// fix: the -animation-fix setting, -1 for a random animation, which is
// one draw from the sequence.
void start_animation(Playback& pb, const Store& st, int fix, const Clock& clock, RandomSequence& random);
void next_picture(Playback& pb, const Store& st, const Clock& clock);
void animation_clock(Playback& pb, const Store& st, int fix, const Clock& clock, RandomSequence& random);
void attract_elements(Elements& e, const Playback& pb, const Store& st, int size);

// Moves (px, py) straight towards the target of the picture values (vx, vy),
// by at most size / 80 pixels, landing on it once it is that near.
void step_toward(double& px, double& py, std::int8_t vx, std::int8_t vy, int size);

// The line for standard error when -animation-fix names no loaded animation,
// or an empty string when it is fine (-1, or no animations to choose from).
std::string animation_fix_problem(int fix, int animations_number);
