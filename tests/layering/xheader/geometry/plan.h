// The core must not see X.
#pragma once

#include <X11/Xlib.h>
