#include "harness/process_figures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The whole of a small /proc file, read with read(2): a process reaped
// between the open and the read makes the read fail (ESRCH), and the text
// is then empty rather than an error to catch.
std::string proc_text(pid_t pid, const char* file) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(fd);
    return text;
}

}  // namespace

std::optional<ProcessStat> read_process_stat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const std::string text = proc_text(pid, "stat");
    // The name is between the first '(' and the last ')': it may hold
    // either, and the fields after it hold neither.
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcessStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 1));
    // Field 3 (state) is the first after the name; utime and stime are 14 and 15.
    fields >> stat.state >> stat.parent;
    std::string skipped;
    for (int number = 5; number <= 13 && fields >> skipped; ++number) {
    }
    fields >> stat.utime >> stat.stime;
    if (!fields) return std::nullopt;
    return stat;
}

long long process_cpu_ticks(pid_t pid) {
    const std::optional<ProcessStat> stat = read_process_stat(pid);
    return stat ? static_cast<long long>(stat->utime + stat->stime) : -1;
}

double process_cpu_seconds(pid_t pid) {
    const long long ticks = process_cpu_ticks(pid);
    return ticks < 0 ? -1 : static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long process_status_kb(pid_t pid, const char* field) {
    std::istringstream lines(proc_text(pid, "status"));
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}
