// A core module that reaches up into the front end.
#pragma once

#include "x11/windows/window.h"
