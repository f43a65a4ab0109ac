/*
 * Gives tests fresh paths under XPRISMOIRE_TEST_TMP and reads and writes whole files as strings,
 * byte for byte; a copy is a read followed by a write.
 */
#include "support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A forked child goes on from its parent's count; the process number in the path keeps the two
// apart.
int unique_number() {
    static int counter = 0;
    return ++counter;
}

}  // namespace

std::string scratch_path(const char* what) {
    return std::string(XPRISMOIRE_TEST_TMP) + "/" + what + "-" + std::to_string(getpid()) + "-" +
           std::to_string(unique_number());
}

std::string temp_dir(const std::string& name) {
    std::string path = scratch_path(name.c_str());
    // Process numbers come round again, so a folder an earlier run left under the same name is
    // removed first.
    std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("mkdir " + path);
    return path;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void copy_file(const std::string& from, const std::string& to) { write_file(to, read_file(from)); }
