// The settings as X resources: one for every option, below the command line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/resources.h"
#include "base/settle.h"
#include "support/command_line.h"

namespace {

using Database = std::map<std::string, std::string>;

// Plays the resource lookup that merge_resources is given: the instance name is tried first and
// the class name only when that is absent, so wait in the database beats Wait. A null result means
// neither is set, which differs from an empty text, a value that gets checked and is refused for a
// number. The pointer points into the map, which must stay unchanged while it is in use.
const char* from_map(const char* name, const char* class_name, void* context) {
    const Database& db = *static_cast<const Database*>(context);
    auto by_name = db.find(name);
    if (by_name != db.end()) return by_name->second.c_str();
    auto by_class = db.find(class_name);
    return by_class != db.end() ? by_class->second.c_str() : nullptr;
}

// settle_settings takes the accepted words from its caller, and the refusal lists them in this
// order: server, client, ring or auto.
const std::vector<std::string> compose_words = {"server", "client", "ring", "auto"};

// The command line, then the resources for what it did not give, checked
// once, as start-up does it.
struct Settled {
    Settings settings;
    std::string problem;
};

// Defaults go in first so that a setting neither source gives keeps one. The command line is
// parsed before the resources are merged, since a resource counts only for an option that given
// does not hold yet.
Settled settle(const std::vector<std::string>& args, const Database& db) {
    CommandLine line(args);
    Settled out;
    set_defaults(out.settings);
    GivenOptions given;
    parse_options(line.argc, line.argv(), given);
    // The cast only fits the void pointer of the callback; from_map turns it back to const and
    // reads.
    merge_resources(given, from_map, const_cast<Database*>(&db));
    out.problem = settle_settings(out.settings, given, compose_words);
    return out;
}

}  // namespace

TEST(Resources, NamedAfterTheOptionWords) {
    std::set<std::string> names;
    // The table ends at a row whose name is null, so each walk stops there; rows without a
    // resource are skipped.
    for (const OptionRow* row = option_table; row->name; ++row)
        if (has_resource(*row)) names.insert(resource_name(*row));
    const std::set<std::string> expected = {"root",  "quit",  "lines", "circles", "lineThickness", "circleSize",
                                            "size",  "speed", "change", "wait",   "animationFix",  "animationFile",
                                            "windowId", "maxFps", "fps", "desktop", "compose", "vsync", "monitors",
                                            "seed"};
    // The check runs one way: a name missing from the table fails, while a resource the list does
    // not hold passes.
    for (const std::string& name : expected) EXPECT_EQ(names.count(name), 1u) << name;
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (std::string(row->name) == "-line-thickness") {
            EXPECT_EQ(resource_class(*row), "LineThickness");
        }
    }
}

TEST(Resources, EveryOptionIsSetByItsResourceUnlessTheCommandLineGaveIt) {
    // A usable value for each option, unlike its default.
    Database db;
    std::map<std::string, long long> numbers;
    std::map<std::string, std::string> texts;
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (!has_resource(*row)) continue;
        std::string name = resource_name(*row);
        if (row->kind == OptionKind::string) {
            // These two take only words from a fixed list, so an invented text would be refused;
            // the other text options get one made from their own name, which shows up a value that
            // lands in the wrong field.
            texts[name] = row->text == &Settings::compose    ? "ring"
                          : row->text == &Settings::monitors ? "span"
                                                             : "from-" + name;
            db[name] = texts[name];
        } else if (row->kind == OptionKind::integer) {
            // The minimum is in range and, unless it is the default, differs from it; where they
            // are equal one more is used. With a minimum and default of 0 the value is 1, so a
            // resource that was ignored would leave 0 and fail.
            long long value = row->default_number == row->minimum ? row->minimum + 1 : row->minimum;
            // Without a lower limit there is no minimum to use as a value, so seven above the
            // default serves.
            if (row->minimum == no_minimum) value = row->default_number + 7;
            numbers[name] = value;
            db[name] = std::to_string(value);
        } else if (row->kind == OptionKind::optional_number) {
            numbers[name] = row->maximum;  // none by default
            db[name] = std::to_string(row->maximum);
        } else {
            db[name] = "True";
        }
    }
    Settled got = settle({}, db);
    ASSERT_EQ(got.problem, "");
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (!has_resource(*row)) continue;
        std::string name = resource_name(*row);
        if (row->kind == OptionKind::string)
            EXPECT_EQ(got.settings.*row->text, texts[name]);
        else if (row->kind == OptionKind::integer)
            EXPECT_EQ(got.settings.*row->number, numbers[name]) << name;
        else if (row->kind == OptionKind::optional_number)
            EXPECT_EQ(got.settings.*row->optional_number, numbers[name]) << name;
        else
            EXPECT_TRUE(got.settings.*row->flag) << name;
    }

    // The command line wins, a flag's opposite too.
    got = settle({"-lines", "3", "-noroot", "-animation-file", "mine.dat"}, db);
    ASSERT_EQ(got.problem, "");
    EXPECT_EQ(got.settings.lines, 3);
    EXPECT_FALSE(got.settings.root);
    EXPECT_EQ(got.settings.animation_file, "mine.dat");
    EXPECT_EQ(got.settings.circles, numbers["circles"]) << "the others still come from the resources";

    // A flag that is on by default is turned off by its resource, and the
    // command line turns it on again.
    EXPECT_FALSE(settle({}, {{"vsync", "False"}}).settings.vsync);
    EXPECT_TRUE(settle({"-vsync"}, {{"vsync", "False"}}).settings.vsync);
    // Blanks around a word are taken as around a number.
    EXPECT_FALSE(settle({}, {{"vsync", " off\t"}}).settings.vsync);

    // The toolkit's geometry from the command line is the one it takes.
    EXPECT_EQ(settle({"-geometry", "640x300"}, {{"geometry", "0x0"}}).problem, "");
}

// A resource's value is checked as the command line's is, with the same
// form of message; a value that cannot be used is never taken silently.
TEST(Resources, AValueThatCannotBeUsedIsRefusedWithOneLine) {
    struct Case {
        Database db;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{{"size", "0"}}, "xprismoire: resource size 0: the value must be from 1 to 12443"},
        {{{"Wait", "-5"}}, "xprismoire: resource wait -5: the value must be at least 0"},
        {{{"root", "maybe"}}, "xprismoire: resource root maybe: the value must be true or false"},
        {{{"compose", "bogus"}}, "xprismoire: resource compose bogus: the value must be server, client, ring or auto"},
        {{{"monitors", "both"}}, "xprismoire: resource monitors both: the value must be each or span"},
        {{{"maxFps", "fast"}}, "xprismoire: resource maxFps fast: the value must be from 0 to 1000"},
        {{{"size", "40px"}}, "xprismoire: resource size 40px: the value must be from 1 to 12443"},
        {{{"lines", "abc"}}, "xprismoire: resource lines abc: the value must be from 0 to 10000"},
        {{{"lines", ""}}, "xprismoire: resource lines \"\": the value must be from 0 to 10000"},
        {{{"geometry", "0x0"}}, "xprismoire: resource geometry 0x0: the width and height must be from 1 to 65535"},
        {{{"Geometry", "100x70000+0+0"}},
         "xprismoire: resource geometry 100x70000+0+0: the width and height must be from 1 to 65535"},
        {{{"Seed", "4294967296"}}, "xprismoire: resource seed 4294967296: the value must be from 0 to 4294967295"},
        {{{"change", "99999999999999999999"}},
         "xprismoire: resource change 99999999999999999999: the value must be from -2147483648 to 2147483647"},
        // A resource's line breaks (\n in a resource file) stay on the line.
        {{{"size", "1\n2"}}, "xprismoire: resource size 1\\n2: the value must be from 1 to 12443"},
        {{{"root", "maybe\n"}}, "xprismoire: resource root maybe\\n: the value must be true or false"},
        {{{"fps", "off"}, {"quit", "yes"}, {"size", " 40 "}}, ""},
        {{{"fps", "true "}, {"quit", " on"}, {"vsync", "\tNo "}, {"geometry", "640x300+0+0"}}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(settle({}, c.db).problem, c.line);
}
