// The one check of every value: once the command line and the resources are
// merged (GivenOptions), each value is converted and checked against its
// row of the option table, whichever source gave it, with one form of
// message that names the value as it was given. The rest of the program
// trusts the settings.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"

// A whole number as the options take it: an optional sign and decimal
// digits, blanks around them allowed, nothing else. One beyond long long
// is still written as a whole number: it is given as LLONG_MIN or
// LLONG_MAX, by its sign, so that it is past every row's bound on its side.
enum class NumberText { whole, beyond, not_a_number };
NumberText number_text(const std::string& text, long long* out);
// True only for a whole number within long long (each row bounds it far
// tighter).
bool whole_number(const std::string& text, long long* out);

// The words a boolean resource takes, as the toolkit's own: true, on, yes,
// 1 and false, off, no, 0 in any letter case, blanks around them allowed;
// -1 for any other word.
int boolean_word(const std::string& text);

// The width and height a geometry gives ([=][W][{xX}H][...]), each 0
// where it gives none.
void geometry_size(const std::string& geometry, int* width, int* height);

// The values given, checked and stored into s, which holds the defaults:
// the first value the program cannot use is returned as one line for
// standard error ("xprismoire: -size abc: the value must be from 1 to
// 12443"), and "" when all are usable; then the width and height of the
// toolkit's geometry ("xprismoire: -geometry 0x0: the width and height
// must be from 1 to 65535"), on the root window too, where a desktop
// window may later take the geometry. `compose_words` are the words
// -compose takes, from the composers' table.
std::string settle_settings(Settings& s, const GivenOptions& given, const std::vector<std::string>& compose_words);
