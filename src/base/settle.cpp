#include "base/settle.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/resources.h"

bool whole_number(const std::string& text, long long* out) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0, end = text.size();
    while (i < end && blank(text[i])) ++i;
    while (end > i && blank(text[end - 1])) --end;
    bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == end) return false;
    // The magnitude in unsigned arithmetic: LLONG_MIN's is one more than
    // LLONG_MAX's.
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
    unsigned long long magnitude = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    *out = static_cast<long long>(negative ? 0 - magnitude : magnitude);
    return true;
}

int boolean_word(const std::string& text) {
    for (const char* word : {"true", "on", "yes", "1"})
        if (!strcasecmp(text.c_str(), word)) return 1;
    for (const char* word : {"false", "off", "no", "0"})
        if (!strcasecmp(text.c_str(), word)) return 0;
    return -1;
}

// "-size abc", "resource size abc", "-size with no value": where the value
// came from and the value itself, cut short if it is long.
static std::string given_as(const OptionRow& row, const GivenValue& value) {
    std::string where = value.by == GivenBy::resource ? "resource " + resource_name(row) : row.name;
    if (!value.has_text) return where + " with no value";
    constexpr std::size_t shown = 80;
    std::string text = value.text.empty() ? "\"\"" : value.text.substr(0, shown);
    if (value.text.size() > shown) text += "...";
    return where + " " + text;
}

static std::string refusal(const OptionRow& row, const GivenValue& value, const std::string& rule) {
    return "xprismoire: " + given_as(row, value) + ": the value must be " + rule;
}

static std::string number_rule(const OptionRow& row) {
    char rule[96];
    if (row.minimum == no_minimum && row.maximum == no_maximum)
        std::snprintf(rule, sizeof rule, "a whole number");
    else if (row.maximum == no_maximum)
        std::snprintf(rule, sizeof rule, "at least %lld", row.minimum);
    else
        std::snprintf(rule, sizeof rule, "from %lld to %lld", row.minimum, row.maximum);
    return rule;
}

static std::string one_of(const std::vector<std::string>& words) {
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
        list += words[i];
    }
    return list;
}

// Either kind of number; the row's range fits its field.
static std::string settle_number(Settings& s, const OptionRow& row, const GivenValue& value) {
    long long number = 0;
    if (!value.has_text || !whole_number(value.text, &number) || number < row.minimum || number > row.maximum)
        return refusal(row, value, number_rule(row));
    if (row.number)
        s.*row.number = static_cast<int>(number);
    else
        s.*row.optional_number = static_cast<std::uint32_t>(number);
    return "";
}

// A flag from the command line is the row's own; from a resource it is a
// boolean word, given to the flag's first row.
static std::string settle_flag(Settings& s, const OptionRow& row, const GivenValue& value) {
    if (value.by == GivenBy::command_line) {
        s.*row.flag = row.kind == OptionKind::flag_on;
        return "";
    }
    int on = value.has_text ? boolean_word(value.text) : -1;
    if (on < 0) return refusal(row, value, "true or false");
    s.*row.flag = on == 1;
    return "";
}

// The words a text option takes, or none where it takes any name.
static std::vector<std::string> words_of(const OptionRow& row, const std::vector<std::string>& compose_words) {
    if (row.text == &Settings::compose) return compose_words;
    if (row.text == &Settings::monitors) return {monitors_each, monitors_span};
    return {};
}

static std::string settle_text(Settings& s, const OptionRow& row, const GivenValue& value,
                               const std::vector<std::string>& compose_words) {
    std::vector<std::string> words = words_of(row, compose_words);
    if (!value.has_text) return refusal(row, value, words.empty() ? "a name" : one_of(words));
    if (!words.empty() && std::find(words.begin(), words.end(), value.text) == words.end())
        return refusal(row, value, one_of(words));
    s.*row.text = value.text;
    return "";
}

std::string settle_settings(Settings& s, const GivenOptions& given, const std::vector<std::string>& compose_words) {
    for (const OptionRow* row = option_table; row->name; ++row) {
        std::size_t index = static_cast<std::size_t>(row - option_table);
        if (index >= given.rows.size() || given.rows[index].by == GivenBy::nobody) continue;
        const GivenValue& value = given.rows[index];
        std::string problem;
        switch (row->kind) {
        case OptionKind::flag_on:
        case OptionKind::flag_off: problem = settle_flag(s, *row, value); break;
        case OptionKind::integer:
        case OptionKind::optional_number: problem = settle_number(s, *row, value); break;
        case OptionKind::string: problem = settle_text(s, *row, value, compose_words); break;
        case OptionKind::call: break;
        }
        if (!problem.empty()) return problem;
    }
    return "";
}
