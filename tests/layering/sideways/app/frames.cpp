#include "app/frames.h"

#include "x11/windows/surface.h"
