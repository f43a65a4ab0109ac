// The benchmark's tables, in Markdown: the header made from the columns'
// names, each row from its cells.
#pragma once

#include <string>
#include <vector>

// Prints the header at once (and flushes, so that a long run shows what
// it measures from its start).
class MarkdownTable {
public:
    explicit MarkdownTable(std::vector<std::string> columns);
    // One row; cells it does not give are left empty.
    void row(const std::vector<std::string>& cells) const;

private:
    std::size_t columns_;
};

// One cell, printf-style.
std::string cell(const char* format, ...) __attribute__((format(printf, 1, 2)));
