#include "animation/tokens.h"

#include <climits>

const char* const number_separators = " ,:;\t\n";
const char* const number_comment_starts = "#%$!";
const char* const number_comment_ends = "\n";
const char* const number_quotes = "'\"";

namespace {

// A character belongs to a set when it equals one of the set's bytes; end of
// input and the set's terminating NUL never do.
bool in_set(int c, const char* set) {
    if (c < 0 || !set) return false;
    for (const char* p = set; *p; ++p)
        if (static_cast<unsigned char>(*p) == c) return true;
    return false;
}

}  // namespace

int take_character(void* source, int kind) {
    switch (kind) {
    case file_source: {
        if (!source) return -1;
        int c = std::fgetc(static_cast<std::FILE*>(source));
        return c == EOF ? -1 : c;
    }
    case string_source: {
        // Read as unsigned so that a byte 0xFF is not mistaken for the end.
        if (!source || !*static_cast<const char**>(source)) return -1;
        const char*& cursor = *static_cast<const char**>(source);
        unsigned char byte = static_cast<unsigned char>(*cursor);
        if (byte == 0) return -1;  // stay on the NUL: every later take ends too
        ++cursor;
        return byte;
    }
    case buffer_source: {
        if (!source) return -1;
        ByteSource& block = *static_cast<ByteSource*>(source);
        if (!block.bytes || block.position >= block.length) return -1;
        return block.bytes[block.position++];
    }
    default:
        return -1;
    }
}

int read_token(void* source, int kind, char* buffer, int buffer_size,
               const char* separators, const char* comment_starts,
               const char* comment_ends, const char* quotes) {
    // Room for characters besides the terminating NUL; none without a buffer.
    const int room = (buffer && buffer_size > 0) ? buffer_size - 1 : -1;
    auto take = [&] { return take_character(source, kind); };

    int c = take();
    for (;;) {
        if (in_set(c, separators)) {
            c = take();
        } else if (in_set(c, comment_starts)) {
            // The comment end itself is consumed, not looked at as a separator.
            do c = take(); while (c != -1 && !in_set(c, comment_ends));
            c = take();
        } else {
            break;
        }
    }

    if (c == -1) {
        if (room >= 0) buffer[0] = '\0';
        return -1;
    }

    int n = 0;
    if (in_set(c, quotes)) {
        // Any quote closes, whichever opened; a line end or the input's end
        // closes as well, so an unbalanced quote cannot swallow the file.
        for (;;) {
            c = take();
            if (c == -1 || in_set(c, quotes) || in_set(c, comment_ends)) break;
            if (n < room) buffer[n++] = static_cast<char>(c);
        }
    } else {
        // Characters past the buffer are taken and dropped, so the next call
        // starts after the whole token.
        for (;;) {
            if (n < room) buffer[n++] = static_cast<char>(c);
            c = take();
            if (c == -1 || in_set(c, separators) || in_set(c, comment_starts) ||
                in_set(c, comment_ends) || in_set(c, quotes))
                break;
        }
    }
    if (room >= 0) buffer[n] = '\0';

    // A comment right after the token belongs to this call, through its end.
    if (in_set(c, comment_starts)) {
        do c = take(); while (c != -1 && !in_set(c, comment_ends));
    }
    return n;
}

int read_integer(void* source, int kind, std::string* written) {
    char buffer[number_buffer_size];
    read_token(source, kind, buffer, number_buffer_size, number_separators,
               number_comment_starts, number_comment_ends, number_quotes);
    if (written) *written = number_as_written(buffer);
    return token_value(buffer);
}

int read_integer(std::FILE* file) { return read_integer(file, file_source); }
