// Token reader: cuts a character source into tokens, skipping runs of
// separators and comments, with plain and quoted tokens. The caller passes
// the source, the buffer and the four character sets; the reader keeps no
// state between calls. read_integer is the one fixed use the animation file
// is read with.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/numbers.h"

// Kinds of character source that read_token can take characters from.
enum SourceKind : int {
    file_source = 0,    // handle: an open FILE*
    string_source = 1,  // handle: a const char** cursor into a NUL-terminated string
    buffer_source = 2,  // handle: a ByteSource*; NUL is an ordinary byte here
};

// A block of bytes of known length, read front to back. Unlike a string
// source it may hold NUL bytes, so any file image can be fed through it.
struct ByteSource {
    const unsigned char* bytes;
    std::size_t length;
    std::size_t position;  // next byte to take; stays at length once there
};

// One character from the source: a byte value 0..255, or -1 at end of input.
// An unknown kind or a null handle reads as end of input.
int take_character(void* source, int kind);

// Reads one token into buffer (NUL-terminated, at most buffer_size - 1
// characters; longer tokens are consumed whole and cut). Returns the number
// of characters stored, or -1 when the input ended before a token began.
// A null set counts as empty. With buffer_size below 1 nothing is stored.
int read_token(void* source, int kind, char* buffer, int buffer_size,
               const char* separators, const char* comment_starts,
               const char* comment_ends, const char* quotes);

// The animation file's token configuration.
extern const char* const number_separators;      // " ,:;\t\n"
extern const char* const number_comment_starts;  // "#%$!"
extern const char* const number_comment_ends;    // "\n"
extern const char* const number_quotes;          // "'\""
constexpr int number_buffer_size = 128;

// The next token of the file as an int (0 for no digits and at end of input).
int read_integer(std::FILE* file);
// The same over any kind of source; where `written` is given, it gets the
// number as the token writes it (number_as_written), which tells a count
// beyond int from one that is INT_MAX.
int read_integer(void* source, int kind, std::string* written = nullptr);
