/*
 * Writes Markdown tables to stdout line by line; the constructor keeps only the column count,
 * which shapes each later row.
 */
#include "table.h"

#include <cstdarg>
#include <cstdio>

MarkdownTable::MarkdownTable(std::vector<std::string> columns) : columns_(columns.size()) {
    std::string names = "|", rule = "|";
    for (const std::string& name : columns) {
        names += " " + name + " |";
        rule += "---|";
    }
    std::printf("%s\n%s\n", names.c_str(), rule.c_str());
    std::fflush(stdout);
}

void MarkdownTable::row(const std::vector<std::string>& cells) const {
    std::string line = "|";
    // The column count rules: with three columns, one cell "a" gives "| a | | |", and surplus
    // cells are dropped.
    for (std::size_t k = 0; k < columns_; ++k) line += k < cells.size() ? " " + cells[k] + " |" : " |";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string cell(const char* format, ...) {
    // Longer text is cut to 255 characters.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
