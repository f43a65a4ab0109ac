// The settings as X resources: one for every option, below the command line.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/resources.h"

namespace {

using Database = std::map<std::string, std::string>;

const char* from_map(const char* name, const char* class_name, void* context) {
    const Database& db = *static_cast<const Database*>(context);
    auto by_name = db.find(name);
    if (by_name != db.end()) return by_name->second.c_str();
    auto by_class = db.find(class_name);
    return by_class != db.end() ? by_class->second.c_str() : nullptr;
}

void parse(const std::vector<std::string>& given) {
    set_defaults();
    // The settings keep pointers into the words, as into argv.
    static std::vector<std::string> words;
    words = given;
    words.insert(words.begin(), "xprismoire");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    parse_options(argc, argv.data());
}

}  // namespace

TEST(Resources, NamedAfterTheOptionWords) {
    std::set<std::string> names;
    for (const OptionRow* row = option_table; row->name; ++row)
        if (has_resource(*row)) names.insert(resource_name(*row));
    const std::set<std::string> expected = {"root",  "quit",  "lines", "circles", "lineThickness", "circleSize",
                                            "size",  "speed", "change", "wait",   "animationFix",  "animationFile",
                                            "windowId", "maxFps", "fps", "desktop"};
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
    std::map<std::string, int> numbers;
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (!has_resource(*row)) continue;
        std::string name = resource_name(*row);
        if (row->kind == string) {
            db[name] = "from-" + name;
        } else if (row->kind == integer) {
            int value = row->default_number == row->minimum ? row->minimum + 1 : row->minimum;
            if (row->minimum == no_minimum) value = row->default_number + 7;
            numbers[name] = value;
            db[name] = std::to_string(value);
        } else {
            numbers[name] = 1;
            db[name] = "True";
        }
    }
    parse({});
    Settings s = settings;
    ASSERT_EQ(apply_resources(s, from_map, &db), "");
    for (const OptionRow* row = option_table; row->name; ++row) {
        if (!has_resource(*row)) continue;
        std::string name = resource_name(*row);
        if (row->kind == string)
            EXPECT_EQ(std::string(s.*row->text), "from-" + name);
        else
            EXPECT_EQ(s.*row->number, numbers[name]) << name;
    }

    // The command line wins, a flag's opposite too.
    parse({"-lines", "3", "-noroot", "-animation-file", "mine.dat"});
    s = settings;
    ASSERT_EQ(apply_resources(s, from_map, &db), "");
    EXPECT_EQ(s.lines, 3);
    EXPECT_EQ(s.root, 0);
    EXPECT_STREQ(s.animation_file, "mine.dat");
    EXPECT_EQ(s.circles, numbers["circles"]) << "the others still come from the resources";
}

TEST(Resources, AValueThatCannotBeUsedIsRefusedWithOneLine) {
    struct Case {
        Database db;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{{"size", "0"}}, "xprismoire: resource size \"0\": the value must be from 1 to 12443"},
        {{{"Wait", "-5"}}, "xprismoire: resource wait \"-5\": the value must be at least 0"},
        {{{"root", "maybe"}}, "xprismoire: resource root \"maybe\": must be true or false"},
        {{{"fps", "off"}, {"quit", "yes"}}, ""},
    };
    for (const Case& c : cases) {
        parse({});
        Settings s = settings;
        EXPECT_EQ(apply_resources(s, from_map, const_cast<Database*>(&c.db)), c.line);
    }
}
