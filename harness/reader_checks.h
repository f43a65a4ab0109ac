// What must hold for any input to the token reader and the animation file
// reader, shared by the fuzz target and by the regression test that replays
// every input the fuzzer was ever given to keep. reader_problem reads the
// bytes as an animation file, from memory and as a file stream, and then
// drives the general token reader with them; it returns the first broken
// promise in words, or an empty string. The caller's store is read into
// and emptied again; its memory_budget is the budget read with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/store.h"
#include "animation/tokens.h"

namespace reader_checks {

// The budget the fuzzer reads with: the same refusals as the program's,
// at many more runs a second.
constexpr std::size_t fuzz_budget = std::size_t{64} << 10;

inline std::string dump_of_store(const Store& st) {
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return "";
    dump_animations(st, out);
    std::fclose(out);
    std::string dump(text, length);
    std::free(text);
    return dump;
}

// Every pointer agrees with its count, and the store holds no more than the
// budget allowed it, in the heap's own cost of its blocks.
inline std::string store_problem(const Store& st) {
    if (st.animations_number <= 0) return st.animations ? "an array without animations" : "";
    if (!st.animations) return "animations without an array";
    std::uint64_t bytes =
        animation_block_cost(std::uint64_t(st.animations_number) * sizeof(Animation));
    for (int i = 0; i < st.animations_number; ++i) {
        const Animation& a = st.animations[i];
        std::string at = "animation " + std::to_string(i);
        if ((a.pictures == nullptr) != (a.pictures_number <= 0)) return at + ": pictures and count disagree";
        if (a.pictures_number <= 0) continue;
        bytes += animation_block_cost(std::uint64_t(a.pictures_number) * sizeof(Picture));
        for (int j = 0; j < a.pictures_number; ++j) {
            const Picture& p = a.pictures[j];
            std::string where = at + ", picture " + std::to_string(j);
            if (p.lines_number == 0 || p.circles_number == 0) return where + ": a zero count was kept";
            if ((p.line_data == nullptr) != (p.lines_number < 0)) return where + ": lines and count disagree";
            if ((p.circle_data == nullptr) != (p.circles_number < 0)) return where + ": circles and count disagree";
            if (p.lines_number > 0) bytes += animation_block_cost(4 * std::uint64_t(p.lines_number));
            if (p.circles_number > 0) bytes += animation_block_cost(2 * std::uint64_t(p.circles_number));
        }
    }
    if (bytes > st.memory_budget) return "the store holds more than the budget";
    return "";
}

inline std::FILE* stream_of(const std::uint8_t* data, std::size_t size) {
    // fmemopen refuses an empty block; an empty temporary file reads the same.
    if (size == 0) return std::tmpfile();
    return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

inline std::string store_reading_problem(Store& st, const std::uint8_t* data, std::size_t size) {
    read_animations(st, data, size, "fuzz");
    std::string problem = store_problem(st);
    std::string from_bytes = dump_of_store(st);
    if (problem.empty()) {
        std::FILE* file = stream_of(data, size);
        if (!file) return "cannot open the bytes as a stream";
        read_animations(st, file, "fuzz");
        std::fclose(file);
        problem = store_problem(st);
        if (problem.empty() && dump_of_store(st) != from_bytes)
            problem = "the file and the bytes give different stores";
    }
    free_animations(st);
    if (problem.empty() && (st.animations || st.animations_number != 0)) problem = "the store was not emptied";
    return problem;
}

struct Token {
    int result;
    std::string text;
    bool operator==(const Token&) const = default;
};

// All tokens of a source, checking each call's promise on the way. The
// buffer is exactly buffer_size bytes, so a write past it is caught by the
// sanitizers.
inline std::string tokens_of(void* source, int kind, int buffer_size, const std::string sets[4],
                             std::size_t input_length, std::vector<Token>& tokens) {
    std::vector<char> storage(buffer_size > 0 ? buffer_size : 0);
    char* buffer = buffer_size > 0 ? storage.data() : nullptr;
    // Each token takes at least one character, so the input bounds the calls.
    for (std::size_t calls = 0; calls <= input_length + 1; ++calls) {
        int n = read_token(source, kind, buffer, buffer_size, sets[0].c_str(), sets[1].c_str(),
                           sets[2].c_str(), sets[3].c_str());
        if (n == -1) return buffer && buffer[0] != '\0' ? "the end left text in the buffer" : "";
        if (n < 0 || n > (buffer_size > 0 ? buffer_size - 1 : 0)) return "a length out of range";
        if (buffer && buffer[n] != '\0') return "a token without its NUL";
        tokens.push_back({n, buffer ? std::string(buffer, n) : std::string()});
    }
    return "the input never ended";
}

// The first byte gives the buffer size, from -1 to 62; then come up to four
// sets of at most 6 bytes, each ended by a NUL; the rest is the text.
inline std::string token_reading_problem(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return "";
    int buffer_size = static_cast<int>(data[0] % 64) - 1;
    std::size_t at = 1;
    std::string sets[4];
    for (std::string& set : sets) {
        while (at < size && data[at] != 0 && set.size() < 6) set += static_cast<char>(data[at++]);
        if (at < size && data[at] == 0) ++at;
    }
    const std::uint8_t* text = data + at;
    std::size_t length = size - at;

    std::vector<Token> from_block, from_file;
    ByteSource block{text, length, 0};
    std::string problem = tokens_of(&block, buffer_source, buffer_size, sets, length, from_block);
    if (!problem.empty()) return "block source: " + problem;
    std::FILE* file = stream_of(text, length);
    if (!file) return "cannot open the text as a stream";
    problem = tokens_of(file, file_source, buffer_size, sets, length, from_file);
    std::fclose(file);
    if (!problem.empty()) return "file source: " + problem;
    if (from_file != from_block) return "the file and the block give different tokens";

    // A string source ends at its first NUL: it must agree with a block of
    // the same bytes, and its cursor must stay on that NUL.
    std::string prefix(reinterpret_cast<const char*>(text),
                       strnlen(reinterpret_cast<const char*>(text), length));
    std::vector<Token> from_string, from_prefix;
    const char* cursor = prefix.c_str();
    problem = tokens_of(&cursor, string_source, buffer_size, sets, prefix.size(), from_string);
    if (!problem.empty()) return "string source: " + problem;
    if (cursor != prefix.c_str() + prefix.size()) return "the string cursor left its NUL";
    ByteSource prefix_block{reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size(), 0};
    tokens_of(&prefix_block, buffer_source, buffer_size, sets, prefix.size(), from_prefix);
    if (from_string != from_prefix) return "the string and the block give different tokens";
    return "";
}

inline std::string reader_problem(Store& st, const std::uint8_t* data, std::size_t size) {
    std::string problem = store_reading_problem(st, data, size);
    if (!problem.empty()) return "animation file: " + problem;
    problem = token_reading_problem(data, size);
    if (!problem.empty()) return "token reader: " + problem;
    return "";
}

}  // namespace reader_checks
