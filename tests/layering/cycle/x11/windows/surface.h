// Two modules that need each other.
#pragma once

#include "x11/windows/events.h"
