/*
 * Forks, then has the child turn the launch record into its own descriptors, folder, environment
 * and arguments before it execs the binary. The parent returns at once with the pid and does not
 * learn here whether the exec worked.
 */
#include "harness/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void exec_in_child(const Launch& what) {
    // Pairs apply in order, so a later source sees what an earlier pair put there.
    for (const auto& [from, to] : what.fds) {
        int source = from == Launch::null_fd ? open("/dev/null", O_RDWR) : from;
        // A descriptor already in its place keeps it past the exec.
        if (source != to) dup2(source, to);
        else fcntl(to, F_SETFD, 0);
    }
    // A relative binary path is resolved from this new folder.
    if (!what.workdir.empty() && chdir(what.workdir.c_str()) != 0) _exit(126);
    if (what.display) {
        if (what.display->empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", what.display->c_str(), 1);
    }
    for (const std::string& name : what.unset) unsetenv(name.c_str());
    // putenv keeps the pointer it is given, hence the copy.
    for (const std::string& entry : what.env) putenv(strdup(entry.c_str()));
    std::vector<std::string> words = {what.argv0.empty() ? what.binary : what.argv0};
    words.insert(words.end(), what.args.begin(), what.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (what.in_child) what.in_child();
    execv(what.binary.c_str(), argv.data());
    _exit(127);
}

}  // namespace

pid_t launch(const Launch& what) {
    pid_t pid = fork();
    if (pid == 0) exec_in_child(what);
    return pid;
}
