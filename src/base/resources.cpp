#include "base/resources.h"

#include <strings.h>

#include <cstdio>

#include "base/numbers.h"

bool has_resource(const OptionRow& row) {
    return row.kind == integer || row.kind == string || row.kind == flag_on || row.kind == on_off_word;
}

std::string resource_name(const OptionRow& row) {
    std::string name;
    bool capital = false;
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

// The words the toolkit takes for a boolean resource; -1 for any other.
static int boolean_value(const char* text) {
    for (const char* word : {"true", "on", "yes", "1"})
        if (!strcasecmp(text, word)) return 1;
    for (const char* word : {"false", "off", "no", "0"})
        if (!strcasecmp(text, word)) return 0;
    return -1;
}

static std::string refusal(const OptionRow& row, const char* text, const char* rule) {
    char line[256];
    std::snprintf(line, sizeof line, "xprismoire: resource %s \"%.80s\": %s", resource_name(row).c_str(), text, rule);
    return line;
}

std::string apply_resources(Settings& s, ResourceLookup lookup, void* context) {
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (!has_resource(*row) || given_on_command_line(*row)) continue;
        const char* text = lookup(resource_name(*row).c_str(), resource_class(*row).c_str(), context);
        if (!text) continue;
        if (row->kind == string) {
            s.*row->text = text;
        } else if (row->kind == integer) {
            int value = token_value(text);
            if (value < row->minimum || value > row->maximum) {
                char rule[96];
                if (row->maximum == no_maximum)
                    std::snprintf(rule, sizeof rule, "the value must be at least %d", row->minimum);
                else
                    std::snprintf(rule, sizeof rule, "the value must be from %d to %d", row->minimum, row->maximum);
                return refusal(*row, text, rule);
            }
            s.*row->number = value;
        } else {
            int value = boolean_value(text);
            if (value < 0) return refusal(*row, text, "must be true or false");
            s.*row->number = value;
        }
    }
    return "";
}
