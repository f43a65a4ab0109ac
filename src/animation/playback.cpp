#include "animation/playback.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "animation/store.h"
#include "app/settings.h"
#include "elements/elements.h"

int playing = 0;
int current_animation = 0;
int current_picture = 0;
std::int64_t picture_start = 0;

std::int64_t system_clock_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

int system_local_minute(std::int64_t when) {
    std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    if (!localtime_r(&t, &local)) return -1;  // not a minute of any hour
    return local.tm_min;
}

std::int64_t (*clock_now)() = system_clock_now;
int (*local_minute)(std::int64_t) = system_local_minute;

bool animation_playable(int index) {
    if (!animations || index < 0 || index >= animations_number) return false;
    const Animation& animation = animations[index];
    if (!animation.pictures || animation.pictures_number <= 0) return false;
    for (int j = 0; j < animation.pictures_number; ++j) {
        const Picture& picture = animation.pictures[j];
        if (picture.lines_number < 1 || picture.circles_number < 1 || !picture.line_data ||
            !picture.circle_data)
            return false;
    }
    return true;
}

namespace {

// The animation that playback points at, or null when the state no longer
// fits the store (then nothing may be read through it).
const Animation* playing_animation() {
    if (playing != 1 || !animations || current_animation < 0 ||
        current_animation >= animations_number)
        return nullptr;
    const Animation& animation = animations[current_animation];
    if (!animation.pictures || current_picture < 0 ||
        current_picture >= animation.pictures_number)
        return nullptr;
    return &animation;
}

// Steps 2 and 3 of a start, shared by the a key and the automatic start.
// An animation that cannot be played (no pictures, or a picture without
// lines or circles) is not started and the state stays as it was: a playing
// animation goes on, an idle kaleidoscope keeps drifting. The same holds for
// a fixed index that names no animation, so nothing is ever read out of
// bounds.
void choose_and_start() {
    int index = settings.animation_fix;
    if (index == -1) index = std::rand() % animations_number;
    if (!animation_playable(index)) return;
    current_animation = index;
    playing = 1;
    current_picture = 0;
    picture_start = clock_now();
}

void advance_picture(const Animation& animation) {
    picture_start = clock_now();
    ++current_picture;
    if (current_picture >= animation.pictures_number) playing = 0;
}

}  // namespace

void start_animation() {
    if (animations_number <= 0 || !animations) return;
    choose_and_start();
}

void next_picture() {
    if (playing != 1) return;
    const Animation* animation = playing_animation();
    if (!animation) {
        playing = 0;
        return;
    }
    advance_picture(*animation);
}

void animation_clock() {
    if (playing == 1) {
        const Animation* animation = playing_animation();
        if (!animation) {
            playing = 0;
            return;
        }
        // Unsigned on purpose: a negative count holds its picture until a
        // key moves on, and a clock set back (negative elapsed) moves on at
        // once. The subtraction wraps instead of overflowing.
        std::uint64_t elapsed = static_cast<std::uint64_t>(clock_now()) -
                                static_cast<std::uint64_t>(picture_start);
        std::uint64_t count =
            static_cast<std::uint64_t>(animation->pictures[current_picture].count);
        if (elapsed <= count) return;
        advance_picture(*animation);
        return;
    }
    int minute = local_minute(clock_now());
    if (minute != 0 && minute != 30) return;
    if (animations_number <= 0 || !animations) return;
    choose_and_start();
}

void step_toward(double& px, double& py, std::int8_t vx, std::int8_t vy) {
    const double size = static_cast<double>(settings.size);
    const double s = 0.01 * size;
    const double tx = s * vx;
    const double ty = s * vy;
    const double dx = tx - px;
    const double dy = ty - py;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double m = size * 0.0125;
    // A distance that is not a number fails the test and lands on f = 1.
    const double f = r > m ? m / r : 1.0;
    px = dx * f + px;
    py = dy * f + py;
}

void attract_elements() {
    const Animation* animation = playing_animation();
    if (!animation) return;
    const Picture& picture = animation->pictures[current_picture];
    if (picture.lines_number < 1 || picture.circles_number < 1 || !picture.line_data ||
        !picture.circle_data)
        return;

    // The picture's lines are dealt to the elements in turn, and so are its
    // circles; with fewer elements the later ones are left out.
    if (line_elements) {
        for (int i = 0; i < settings.lines; ++i) {
            const std::int8_t* v = picture.line_data + 4 * (i % picture.lines_number);
            LineElement& e = line_elements[i];
            step_toward(e.x1, e.y1, v[0], v[1]);
            step_toward(e.x2, e.y2, v[2], v[3]);
        }
    }
    if (circle_elements) {
        for (int i = 0; i < settings.circles; ++i) {
            const std::int8_t* v = picture.circle_data + 2 * (i % picture.circles_number);
            CircleElement& e = circle_elements[i];
            step_toward(e.x, e.y, v[0], v[1]);
        }
    }
}

std::string animation_fix_problem(int fix, int animations_number) {
    if (fix == -1 || animations_number <= 0 || (fix >= 0 && fix < animations_number))
        return "";
    return "xprismoire: -animation-fix " + std::to_string(fix) +
           ": must be -1 (a random animation) or an animation index from 0 to " +
           std::to_string(animations_number - 1);
}

void check_animation_fix() {
    std::string problem = animation_fix_problem(settings.animation_fix, animations_number);
    if (problem.empty()) return;
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::exit(2);
}
