#include "animation/playback.h"

#include <cmath>
#include <ctime>

namespace {

std::int64_t system_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

int system_local_minute(std::int64_t when) {
    std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    if (!localtime_r(&t, &local)) return -1;  // not a minute of any hour
    return local.tm_min;
}

}  // namespace

const Clock system_clock = {system_now, system_local_minute};

bool animation_playable(const Store& st, int index) {
    if (!st.animations || index < 0 || index >= st.animations_number) return false;
    const Animation& animation = st.animations[index];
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
const Animation* playing_animation(const Playback& pb, const Store& st) {
    if (!pb.playing || !st.animations || pb.current_animation < 0 ||
        pb.current_animation >= st.animations_number)
        return nullptr;
    const Animation& animation = st.animations[pb.current_animation];
    if (!animation.pictures || pb.current_picture < 0 || pb.current_picture >= animation.pictures_number)
        return nullptr;
    return &animation;
}

// The start of an animation once the a key or the clock asks for one: the
// animation chosen (the fixed one, or one at random) and its first picture
// made current.
// An animation that cannot be played (no pictures, or a picture without
// lines or circles) is not started and the state stays as it was: a playing
// animation goes on, an idle kaleidoscope keeps drifting. The same holds for
// a fixed index that names no animation, so nothing is ever read out of
// bounds.
void choose_and_start(Playback& pb, const Store& st, int fix, const Clock& clock, RandomSequence& random) {
    int index = fix;
    if (index == -1) index = random_below(random, st.animations_number);
    if (!animation_playable(st, index)) return;
    pb.current_animation = index;
    pb.playing = true;
    pb.current_picture = 0;
    pb.picture_start = clock.now();
}

void advance_picture(Playback& pb, const Animation& animation, const Clock& clock) {
    pb.picture_start = clock.now();
    ++pb.current_picture;
    if (pb.current_picture >= animation.pictures_number) pb.playing = false;
}

}  // namespace

void start_animation(Playback& pb, const Store& st, int fix, const Clock& clock, RandomSequence& random) {
    if (st.animations_number <= 0 || !st.animations) return;
    choose_and_start(pb, st, fix, clock, random);
}

void next_picture(Playback& pb, const Store& st, const Clock& clock) {
    if (!pb.playing) return;
    const Animation* animation = playing_animation(pb, st);
    if (!animation) {
        pb.playing = false;
        return;
    }
    advance_picture(pb, *animation, clock);
}

void animation_clock(Playback& pb, const Store& st, int fix, const Clock& clock, RandomSequence& random) {
    if (pb.playing) {
        const Animation* animation = playing_animation(pb, st);
        if (!animation) {
            pb.playing = false;
            return;
        }
        // Unsigned on purpose: a negative hold time holds its picture until a
        // key moves on, and a clock set back (negative elapsed) moves on at
        // once. The subtraction wraps instead of overflowing.
        std::uint64_t elapsed =
            static_cast<std::uint64_t>(clock.now()) - static_cast<std::uint64_t>(pb.picture_start);
        std::uint64_t hold = static_cast<std::uint64_t>(animation->pictures[pb.current_picture].hold_seconds);
        if (elapsed <= hold) return;
        advance_picture(pb, *animation, clock);
        return;
    }
    int minute = clock.local_minute(clock.now());
    if (minute != 0 && minute != 30) return;
    if (st.animations_number <= 0 || !st.animations) return;
    choose_and_start(pb, st, fix, clock, random);
}

void step_toward(double& px, double& py, std::int8_t vx, std::int8_t vy, int size) {
    const double cell = static_cast<double>(size);
    const double s = 0.01 * cell;
    const double tx = s * vx;
    const double ty = s * vy;
    const double dx = tx - px;
    const double dy = ty - py;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double m = cell * 0.0125;
    // A distance that is not a number fails the test and lands on f = 1.
    const double f = r > m ? m / r : 1.0;
    px = dx * f + px;
    py = dy * f + py;
}

void attract_elements(Elements& e, const Playback& pb, const Store& st, int size) {
    const Animation* animation = playing_animation(pb, st);
    if (!animation) return;
    const Picture& picture = animation->pictures[pb.current_picture];
    if (picture.lines_number < 1 || picture.circles_number < 1 || !picture.line_data || !picture.circle_data)
        return;

    // The picture's lines are dealt to the elements in turn, and so are its
    // circles; with fewer elements the later ones are left out.
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
        const std::int8_t* v = picture.line_data + 4 * (i % picture.lines_number);
        LineElement& line = e.lines[i];
        step_toward(line.x1, line.y1, v[0], v[1], size);
        step_toward(line.x2, line.y2, v[2], v[3], size);
    }
    for (std::size_t i = 0; i < e.circles.size(); ++i) {
        const std::int8_t* v = picture.circle_data + 2 * (i % picture.circles_number);
        CircleElement& circle = e.circles[i];
        step_toward(circle.x, circle.y, v[0], v[1], size);
    }
}

std::string animation_fix_problem(int fix, int animations_number) {
    if (fix == -1 || animations_number <= 0 || (fix >= 0 && fix < animations_number)) return "";
    return "xprismoire: -animation-fix " + std::to_string(fix) +
           ": must be -1 (a random animation) or an animation index from 0 to " +
           std::to_string(animations_number - 1);
}
