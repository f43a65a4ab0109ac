// Two modules that need each other.
#pragma once

#include "display/events.h"
