#include "base/settle.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/one_line.h"
#include "base/resources.h"
#include "base/window_ids.h"

// The text without the blanks around it, as a number and a word are taken.
static std::string without_blanks(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

NumberText number_text(const std::string& given, long long* out) {
    const std::string text = without_blanks(given);
    std::size_t i = 0, end = text.size();
    bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == end) return NumberText::not_a_number;
    for (std::size_t k = i; k < end; ++k)
        if (text[k] < '0' || text[k] > '9') return NumberText::not_a_number;
    // The magnitude in unsigned arithmetic: LLONG_MIN's is one more than
    // LLONG_MAX's.
    const unsigned long long limit = static_cast<unsigned long long>(LLONG_MAX) + (negative ? 1 : 0);
    unsigned long long magnitude = 0;
    for (; i < end; ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (limit - digit) / 10) {
            *out = negative ? LLONG_MIN : LLONG_MAX;
            return NumberText::beyond;
        }
        magnitude = magnitude * 10 + digit;
    }
    *out = static_cast<long long>(negative ? 0 - magnitude : magnitude);
    return NumberText::whole;
}

bool whole_number(const std::string& given, long long* out) {
    long long number = 0;
    if (number_text(given, &number) != NumberText::whole) return false;
    *out = number;
    return true;
}

int boolean_word(const std::string& given) {
    const std::string text = without_blanks(given);
    for (const char* word : {"true", "on", "yes", "1"})
        if (!strcasecmp(text.c_str(), word)) return 1;
    for (const char* word : {"false", "off", "no", "0"})
        if (!strcasecmp(text.c_str(), word)) return 0;
    return -1;
}

// "-size abc", "resource size abc", "-size with no value": where the value
// came from (the option's word or the resource's name) and the value
// itself, cut short if it is long.
static std::string given_as(const std::string& word, const std::string& resource, const GivenValue& value) {
    std::string where = value.by == GivenBy::resource ? "resource " + resource : word;
    if (!value.has_text) return where + " with no value";
    constexpr std::size_t shown = 80;
    std::string text = value.text.empty() ? "\"\"" : on_one_line(value.text.substr(0, shown));
    if (value.text.size() > shown) text += "...";
    return where + " " + text;
}

static std::string refusal(const OptionRow& row, const GivenValue& value, const std::string& rule) {
    return "xprismoire: " + given_as(row.name, resource_name(row), value) + ": the value must be " + rule;
}

// The values a number row takes. A bound that is int's own goes unsaid
// ("a whole number", "at least 0") unless the value is past it, which only
// the whole range then tells.
static std::string number_rule(const OptionRow& row, bool past_unsaid_bound) {
    char rule[96];
    if (past_unsaid_bound || (row.minimum != no_minimum && row.maximum != no_maximum))
        std::snprintf(rule, sizeof rule, "from %lld to %lld", row.minimum, row.maximum);
    else if (row.minimum != no_minimum)
        std::snprintf(rule, sizeof rule, "at least %lld", row.minimum);
    else if (row.maximum != no_maximum)
        std::snprintf(rule, sizeof rule, "at most %lld", row.maximum);
    else
        std::snprintf(rule, sizeof rule, "a whole number");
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

// Either kind of number; the row's range fits its field. A number beyond
// long long stands at its end, past the row's bound on its side.
static std::string settle_number(Settings& s, const OptionRow& row, const GivenValue& value) {
    long long number = 0;
    NumberText text = value.has_text ? number_text(value.text, &number) : NumberText::not_a_number;
    if (text == NumberText::whole && number >= row.minimum && number <= row.maximum) {
        if (row.number)
            s.*row.number = static_cast<int>(number);
        else
            s.*row.optional_number = static_cast<std::uint32_t>(number);
        return "";
    }
    bool past_unsaid_bound = text != NumberText::not_a_number &&
                             ((number > row.maximum && row.maximum == no_maximum) ||
                              (number < row.minimum && row.minimum == no_minimum));
    return refusal(row, value, number_rule(row, past_unsaid_bound));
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

// What a text option with no value is told it takes.
static std::string text_rule(const OptionRow& row, const std::vector<std::string>& words) {
    if (!words.empty()) return one_of(words);
    if (row.text == &Settings::window_id) return window_id_rule;
    return "a name";
}

static std::string settle_text(Settings& s, const OptionRow& row, const GivenValue& value,
                               const std::vector<std::string>& compose_words) {
    std::vector<std::string> words = words_of(row, compose_words);
    if (!value.has_text) return refusal(row, value, text_rule(row, words));
    if (!words.empty() && std::find(words.begin(), words.end(), value.text) == words.end())
        return refusal(row, value, one_of(words));
    s.*row.text = value.text;
    return "";
}

// The sizes of a geometry as the toolkit reads them, [=][W][{xX}H] before
// the offsets: a width of digits, a height that may have a sign. Each is
// "" where the geometry gives none; a geometry the toolkit cannot read at
// all is the toolkit's to report.
struct GeometrySides {
    std::string width, height;
};

static GeometrySides geometry_sides(const std::string& text) {
    auto digits_from = [&](std::size_t i) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i;
    };
    GeometrySides sides;
    std::size_t i = !text.empty() && text[0] == '=' ? 1 : 0;
    std::size_t end = digits_from(i);
    sides.width = text.substr(i, end - i);
    i = end;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        std::size_t from = ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        end = digits_from(i);
        // A sign alone is a height of 0 to the toolkit.
        if (end > from) sides.height = text.substr(from, end - from);
    }
    return sides;
}

void geometry_size(const std::string& geometry, int* width, int* height) {
    GeometrySides sides = geometry_sides(geometry);
    long long number = 0;
    *width = whole_number(sides.width, &number) && number > 0 && number <= max_window_side ? int(number) : 0;
    *height = whole_number(sides.height, &number) && number > 0 && number <= max_window_side ? int(number) : 0;
}

// A width or a height the geometry gives must be one the shell can keep.
static std::string settle_geometry(const GivenValue& geometry) {
    if (geometry.by == GivenBy::nobody || !geometry.has_text) return "";
    GeometrySides sides = geometry_sides(geometry.text);
    for (const std::string& side : {sides.width, sides.height}) {
        long long number = 0;
        if (side.empty() || (whole_number(side, &number) && number >= 1 && number <= max_window_side)) continue;
        return "xprismoire: " + given_as(toolkit_geometry_word, geometry_resource, geometry) +
               ": the width and height must be from 1 to " + std::to_string(max_window_side);
    }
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
    return settle_geometry(given.geometry);
}
