// A core module that reaches up into the front end.
#pragma once

#include "display/window.h"
