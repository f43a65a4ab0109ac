// Test support: a command line as the program's main receives it, for the
// tests that hand options to the parser or to start-up themselves.
#pragma once

#include <string>
#include <vector>

// The program's name, then the words given; argv() ends with a null
// pointer. The parser may take words out of argv() and lower argc, as it
// does with main's.
class CommandLine {
public:
    explicit CommandLine(const std::vector<std::string>& args) : words_{"xprismoire"} {
        words_.insert(words_.end(), args.begin(), args.end());
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
        argc = static_cast<int>(words_.size());
    }
    // The pointers point into the words: a copy would point into the original's.
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    char** argv() { return pointers_.data(); }
    int argc = 0;

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};
