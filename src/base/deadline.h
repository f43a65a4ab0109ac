// Every ending is bounded: however busy the display still is with a huge
// frame, the program is gone a little under two seconds after it was asked
// to end, with status 0; an ending that owed the desktop its wallpaper and
// had not kept it by then says so, with status 1. Made once the frames
// start; armed by the ending signals' handler (it only sets a timer, safe
// in a handler) and by the way out, which is what asking for the end means.
#pragma once

void prepare_ending_deadline();
void start_ending_deadline();
// Whether the end has been asked for, by a signal or the way out.
bool ending_asked();
// The line said, with status 1, should the deadline pass while the
// wallpaper is still owed; nullptr once nothing is owed. The line must
// live to the end.
void owe_wallpaper(const char* unkept_line);
