#include "x11/windows/surface.h"
