// What the animation store needs from the rest of the program: only the
// settings record, for the name of the animation file.
#include "app/settings.h"

Settings settings{};
