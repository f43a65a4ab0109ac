// Test support for the integration tests, all in one include: a private
// Xvfb, the real program run as a child process with its output captured,
// the waits, and small Xlib helpers to observe it from outside (windows,
// pixels, frames, keys, the resources it holds) and files to feed it. Each
// concern has a header of its own; a test may include only those it uses.
#pragma once

#include "harness/private_xvfb.h"
#include "support/files.h"
#include "support/frames.h"
#include "support/keys.h"
#include "support/pixels.h"
#include "support/private_server.h"
#include "support/program_run.h"
#include "support/resources.h"
#include "support/wait.h"
#include "support/windows.h"
