/*
 * Turns option rows into resource names and asks a caller's lookup for each one the command line
 * left open, recording the answers beside the command line's own words. The lookup is a plain
 * function with a context pointer, so nothing here depends on a toolkit.
 */
#include "base/resources.h"

bool has_resource(const OptionRow& row) {
    // The picture file is asked for on the command line alone: no display's
    // database decides that a run writes a file instead of showing frames.
    if (row.text == &Settings::picture || row.number == &Settings::picture_frame) return false;
    return row.kind == OptionKind::integer || row.kind == OptionKind::optional_number ||
           row.kind == OptionKind::string || row.kind == OptionKind::flag_on;
}

std::string resource_name(const OptionRow& row) {
    std::string name;
    bool capital = false;
    // Starts past the leading dash, so a row's name must hold at least one character.
    for (const char* p = row.name + 1; *p; ++p) {
        if (*p == '-') {
            capital = true;
            continue;
        }
        name += capital && *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        capital = false;
    }
    return name;
}

std::string resource_class(const OptionRow& row) {
    std::string name = resource_name(row);
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

void merge_resources(GivenOptions& given, ResourceLookup lookup, void* context) {
    for (const OptionRow* row = option_table; row->name; ++row) {
        // A row's place in the table is also its place in given.rows, so both must keep one order.
        std::size_t index = static_cast<std::size_t>(row - option_table);
        if (!has_resource(*row) || index >= given.rows.size() || given_on_command_line(given, *row)) continue;
        // Both strings die once this call ends: the lookup must not keep their pointers.
        const char* text = lookup(resource_name(*row).c_str(), resource_class(*row).c_str(), context);
        // Only nullptr means no resource; an empty text still counts as given.
        if (text) given.rows[index] = {GivenBy::resource, true, text};
    }
    if (given.geometry.by != GivenBy::command_line) {
        const char* text = lookup(geometry_resource, "Geometry", context);
        if (text) given.geometry = {GivenBy::resource, true, text};
    }
}
