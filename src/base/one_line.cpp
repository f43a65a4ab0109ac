/*
 * Builds a printable copy of a text in one pass, byte by byte.
 */
#include "base/one_line.h"

#include <cstdio>

std::string on_one_line(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped
        // without this cast.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        }
    }
    return shown;
}
