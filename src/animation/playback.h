// Playback: which animation and picture are current and since when, the
// per-frame clock that moves on to the next picture and starts animations by
// itself in the minutes :00 and :30, and the attraction that pulls the
// elements towards the current picture. Reads the store, never changes it.
#pragma once

#include <cstdint>
#include <string>

extern int playing;                // 1 while an animation plays
extern int current_animation;      // index into animations
extern int current_picture;        // index into the current animation's pictures
extern std::int64_t picture_start; // clock_now() when the current picture became current

// The clocks playback reads; tests replace them to run without waiting.
extern std::int64_t (*clock_now)();            // whole seconds, default time()
extern int (*local_minute)(std::int64_t when); // default: localtime's tm_min, -1 if unknown

std::int64_t system_clock_now();
int system_local_minute(std::int64_t when);

// True when animations[index] exists and can be played: at least one picture,
// and every picture with at least one line and one circle.
bool animation_playable(int index);

void start_animation();
void next_picture();
void animation_clock();
void attract_elements();

// Moves (px, py) straight towards the target of the picture values (vx, vy),
// by at most size / 80 pixels, landing on it once it is that near.
void step_toward(double& px, double& py, std::int8_t vx, std::int8_t vy);

// The line for standard error when -animation-fix names no loaded animation,
// or an empty string when it is fine (-1, or no animations to choose from).
std::string animation_fix_problem(int fix, int animations_number);
// Refuses an unusable -animation-fix after loading: prints the line, exits 2.
void check_animation_fix();
