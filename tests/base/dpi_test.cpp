// The defaults in pixels grow with the desktop's Xft.dpi above 96; what the
// user gave stays as given.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/dpi.h"
#include "base/resources.h"
#include "base/settle.h"
#include "support/command_line.h"

namespace {

using Database = std::map<std::string, std::string>;

// Stands in for the resource lookup that merge_resources calls: the context is the test's
// Database, the second argument is ignored, and a name not in the map gives null. The pointer
// returned is the map's own text, so the map has to outlive its use.
const char* from_map(const char* name, const char*, void* context) {
    const Database& db = *static_cast<const Database*>(context);
    auto found = db.find(name);
    return found != db.end() ? found->second.c_str() : nullptr;
}

struct Pixels {
    int size, line_thickness, circle_size;
    bool operator==(const Pixels&) const = default;
};

// googletest finds this by the argument's type, so a failed comparison prints the three numbers
// rather than raw bytes.
void PrintTo(const Pixels& p, std::ostream* os) {
    *os << "size " << p.size << " line_thickness " << p.line_thickness << " circle_size " << p.circle_size;
}

// Start-up's order: the command line, the resources, the one check, then
// the scale of the Xft.dpi text.
Settings settled(const std::vector<std::string>& args, const Database& db, const char* dpi_text) {
    CommandLine line(args);
    Settings s;
    set_defaults(s);
    GivenOptions given;
    parse_options(line.argc, line.argv(), given);
    merge_resources(given, from_map, const_cast<Database*>(&db));
    EXPECT_EQ(settle_settings(s, given, {"auto"}), "");
    scale_pixel_defaults(s, given, dpi_from_text(dpi_text));
    return s;
}

Pixels started(const std::vector<std::string>& args, const Database& db, const char* dpi_text) {
    Settings s = settled(args, db, dpi_text);
    return {s.size, s.line_thickness, s.circle_size};
}

}  // namespace

TEST(Dpi, DefaultsInPixelsScaleAboveNinetySixAndGivenValuesStay) {
    struct Case {
        const char* dpi;
        std::vector<std::string> args;
        Database db;
        Pixels expected;
    };
    const Pixels plain = {80, 5, 10};
    // The scale is dpi / 96, and each default is multiplied and rounded on its own: 97.5 gives
    // 1.015625, so 80 becomes 81.25 and then 81, while 5 and 10 stay. At 1e6 the thickness is 5 *
    // 10416.67, or 52083, still under its limit, while the other two are held. At 24000 the scale
    // is 250, hence 1250 and 2500.
    const std::vector<Case> cases = {
        {nullptr, {}, {}, plain},
        {"96", {}, {}, plain},
        {"72", {}, {}, plain},
        {"garbage", {}, {}, plain},
        {"192dpi", {}, {}, plain},
        {"-192", {}, {}, plain},
        {"120", {}, {}, {100, 6, 13}},  // 6.25 and 12.5 to the nearest
        {"192", {}, {}, {160, 10, 20}},
        {" 192 ", {}, {}, {160, 10, 20}},
        {"288", {}, {}, {240, 15, 30}},
        {"97.5", {}, {}, {81, 5, 10}},
        // Given on the command line: kept, even where it is the default.
        {"192", {"-size", "80"}, {}, {80, 10, 20}},
        {"192", {"-line-thickness", "3", "-circle-size", "7"}, {}, {160, 3, 7}},
        // Given as the program's resources: kept as well.
        {"192", {}, {{"size", "50"}, {"circleSize", "10"}}, {50, 10, 10}},
        {"288", {}, {{"lineThickness", "5"}}, {240, 5, 30}},
        // Held to each row's largest value.
        {"1e6", {}, {}, {max_cell_size, 52083, max_drawn_size}},
        {"1e300", {}, {}, {max_cell_size, max_drawn_size, max_drawn_size}},
        {"24000", {"-size", "12443"}, {}, {max_cell_size, 1250, 2500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(started(c.args, c.db, c.dpi), c.expected) << (c.dpi ? c.dpi : "no Xft.dpi");
}

// The window's asked size: the toolkit's geometry, which wins over it, is
// the toolkit's to apply, so a geometry on the line changes nothing here.
TEST(Dpi, TheWindowsAskedSizeGrowsAsTheCellDoes) {
    struct Case {
        const char* dpi;
        std::vector<std::string> args;
        int side;
    };
    const std::vector<Case> cases = {
        {nullptr, {}, 400},
        {"96", {}, 400},
        {"120", {}, 500},
        {"192", {}, 800},
        {"192", {"-size", "80"}, 800},
        {"1e300", {}, max_window_side},
    };
    for (const Case& c : cases) {
        Settings s = settled(c.args, {}, c.dpi);
        EXPECT_EQ(s.width, c.side) << (c.dpi ? c.dpi : "no Xft.dpi");
        EXPECT_EQ(s.height, c.side) << (c.dpi ? c.dpi : "no Xft.dpi");
    }
}

TEST(Dpi, TheResourceTextIsAPositiveFiniteNumberOrNothing) {
    struct Case {
        const char* text;
        double dpi;
    };
    // Blanks around the number are accepted, but anything else left over refuses the whole text.
    // Zero is the one answer for every refusal, including hexadecimal, infinity and a value too
    // large for a double.
    const Case cases[] = {
        {"192", 192},   {"\t144.5\n", 144.5}, {"1.92e2", 192}, {"0", 0},    {"-96", 0},      {"", 0},
        {"  ", 0},      {"192 192", 0},       {"0x60", 0},     {"inf", 0},  {"nan", 0},      {"1e400", 0},
        {"192,5", 0},   {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dpi_from_text(c.text), c.dpi) << (c.text ? c.text : "nullptr");

    // The scale never goes below 1, so the 0 of a refused text leaves the defaults alone.
    EXPECT_EQ(pixel_scale(0), 1);
    EXPECT_EQ(pixel_scale(96), 1);
    EXPECT_EQ(pixel_scale(50), 1);
    EXPECT_EQ(pixel_scale(NAN), 1);
    EXPECT_EQ(pixel_scale(192), 2);
}

TEST(Dpi, TheReadoutTakesTheFamilysSizeNearestToTheScaledHeight) {
    // The pattern keeps the first four fields and the last two, the character set, and opens the
    // eight between to any value.
    const std::string own = "-Misc-Fixed-Medium-R-SemiCondensed--13-120-75-75-C-60-ISO8859-1";
    EXPECT_EQ(font_sizes_pattern(own), "-Misc-Fixed-Medium-R-*-*-*-*-*-*-*-*-ISO8859-1");
    EXPECT_EQ(font_sizes_pattern("fixed"), "");
    EXPECT_EQ(font_sizes_pattern("-misc-fixed-medium-r-normal--13-120-75-75-c-70"), "") << "fields missing";

    struct Named {
        const char* name;
        int pixels;
    };
    // The pixel size is the seventh field, the one after the double dash. It counts only when it
    // is a positive number and the average width, the twelfth field, is not 0 either.
    const Named sizes[] = {
        {own.c_str(), 13},
        {"-misc-fixed-bold-r-normal--24-230-75-75-c-120-iso8859-1", 24},
        {"-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1", 0},     // scalable
        {"-misc-fixed-medium-r-normal--26-240-75-75-c-0-iso8859-1", 0},  // a scaled instance
        {"-misc-fixed-medium-r-normal--x-240-75-75-c-90-iso8859-1", 0},
        {"9x15", 0},
    };
    for (const Named& n : sizes) EXPECT_EQ(font_pixel_size(n.name), n.pixels) << n.name;

    // Deliberately out of order, so the choice cannot lean on the order of the list.
    const std::vector<std::string> family = {
        "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso8859-1",
        "-misc-fixed-medium-r-normal--9-90-75-75-c-60-iso8859-1",
        "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso8859-1",
        "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1",
        "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
        "-misc-fixed-medium-r-normal--24-240-75-75-c-120-iso8859-1",
        "-misc-fixed-medium-r-normal--18-120-100-100-c-90-iso8859-1",
    };
    struct Case {
        double target;
        std::vector<std::string> names;
        std::string chosen;
    };
    // Targets are mostly 13 pixels times the scale: 13 * 1.25 is 16.25, which is 1.25 from 15 and
    // 1.75 from 18. For 18.6, 18 is nearer than 20; 39 lies beyond every size, so the largest, 24,
    // is taken.
    const std::vector<Case> cases = {
        {26, family, family[5]},   // 192 dpi: 24, the largest
        {16.25, family, family[2]},  // 120 dpi: 15 is nearer than 18
        {16.5, family, family[2]},   // halfway: the smaller
        {18.6, family, family[6]},
        {39, family, family[5]},
        {13.5, family, family[2]},   // nearer to 13, but only a larger one will do
        {26, {family[1], family[3], family[4]}, ""},  // none larger of a fixed size
        {26, {}, ""},
    };
    // The 13 is the size to be exceeded, and an empty name means that no listed font does.
    for (const Case& c : cases) EXPECT_EQ(nearest_larger_font(c.names, 13, c.target), c.chosen) << c.target;
}

// A family drawn from outlines lists its scalable form and the instances
// scaled so far, none of a size of its own: the scalable form is asked at
// the scaled size.
TEST(Dpi, AnOutlineFamilyIsAskedAtTheScaledSize) {
    const std::vector<std::string> outlines = {
        "-urw-urw gothic l-book-r-normal--17-120-100-100-p-0-iso8859-1",
        "-urw-urw gothic l-book-r-normal--0-0-0-0-p-0-iso8859-1",
    };
    EXPECT_EQ(nearest_larger_font(outlines, 17, 42), "") << "no size of its own";
    EXPECT_EQ(scaled_font(outlines, 34), "-urw-urw gothic l-book-r-normal--34-*-*-*-p-*-iso8859-1");
    EXPECT_EQ(scaled_font({outlines[0], "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1"}, 34), "")
        << "no scalable form listed";
    EXPECT_EQ(scaled_font({}, 34), "");
}
