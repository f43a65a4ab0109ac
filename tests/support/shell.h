// Test support: a shell command run to its end with its standard output
// captured, for the tests that drive packaging and validation tools.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
};

inline ShellResult shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

// Single quotes for the shell around any text.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
