/*
 * Polls a condition every 10 ms against a steady clock.
 */
#include "support/wait.h"

#include <chrono>
#include <thread>

bool wait_until(const std::function<bool()>& condition, double limit_seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check, so even a zero limit tests once.
    return condition();
}
