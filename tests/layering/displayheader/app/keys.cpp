#include "app/keys.h"

#include <X11/keysym.h>
