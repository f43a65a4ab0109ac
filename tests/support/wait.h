// Test support: the one way a test waits, polling for what it tests with a
// generous limit, so that a busy machine makes it slower, never wrong.
#pragma once

#include <functional>

// Polls until the condition holds or the limit passes; returns whether it held.
bool wait_until(const std::function<bool()>& condition, double limit_seconds = 10);
