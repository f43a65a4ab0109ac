// The pictures and their composers planned for the window as it is: where
// the pictures go (one per monitor on the root and the desktop window
// where there are several, else one), the first picture's tiling, the
// composers chosen for them, and all of it again after a resize or a change
// of monitors.
#pragma once

#include "x11/front/record.h"

// Where the pictures go for the window as it is.
void plan_pictures(Pictures& pictures, const Surface& sf, const Settings& s);
// What the composers are made for: frames paced by a cap, a pause or the
// refresh of a window small enough, with a cell light enough, to be
// composed on one thread.
ComposerSetup composer_setup(const Settings& s, const Surface& sf);
// At start-up: the pictures, the first tiling and its composer (by
// -compose), and the other pictures' tilings and composers.
void plan_and_choose_composers(XRecord& p);
// After a resize, or monitors changed: the pictures, the plans and the
// composers' buffers anew; a composer that lost its buffers handed over.
void plan_pictures_again(XRecord& p);
