// Helpers shared by the animation tests: scratch files under the build tree,
// capture of a standard stream, and a fixture with a store of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animation/store.h"

namespace scratch {

// A folder of its own for the running test, so that tests run in parallel
// never share a file.
inline std::filesystem::path test_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path dir = std::filesystem::path(XPRISMOIRE_TEST_TMP) /
                                ("anim-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A test name made of a case's description: its words run together, each
// capitalised, everything but letters and digits left out.
inline std::string case_name(const char* what) {
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        char c = *p;
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        name += (upper && c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example animation file of the manual, whole.
inline std::string example_animation_file() {
    return read_file(XPRISMOIRE_SOURCE_DIR "/tests/animation/example.dat");
}

// Sends one of the process's standard streams (fd 1 or 2) to a file for the
// object's lifetime; text() gives what was written so far.
class CapturedStream {
public:
    CapturedStream(int fd, std::FILE* stream, std::filesystem::path file)
        : fd_(fd), stream_(stream), file_(std::move(file)) {
        std::fflush(stream_);
        saved_ = ::dup(fd_);
        std::FILE* target = std::fopen(file_.c_str(), "w");
        ::dup2(::fileno(target), fd_);
        std::fclose(target);
    }
    ~CapturedStream() { restore(); }
    std::string text() {
        restore();
        return read_file(file_);
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stream_);
        ::dup2(saved_, fd_);
        ::close(saved_);
        saved_ = -1;
    }
    int fd_;
    std::FILE* stream_;
    std::filesystem::path file_;
    int saved_ = -1;
};

inline void read_text(Store& st, const std::string& text, const char* name = nullptr) {
    read_animations(st, text.data(), text.size(), name);
}

inline std::string dump_text(const Store& st) {
    std::filesystem::path file = test_dir() / "dump.txt";
    std::FILE* out = std::fopen(file.c_str(), "w");
    dump_animations(st, out);
    std::fclose(out);
    return read_file(file);
}

// A store of the test's own, empty and at the default budget, released at
// the end; nothing global is touched.
class StoreTest : public ::testing::Test {
protected:
    void TearDown() override { free_animations(st); }
    void read_text(const std::string& text, const char* name = nullptr) {
        scratch::read_text(st, text, name);
    }
    std::string dump_text() const { return scratch::dump_text(st); }

    Store st;
};

}  // namespace scratch
