#include "x11/windows/display_name.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <iterator>
#include <vector>

#include "base/one_line.h"

namespace {

// A row of the table below; the parser takes its texts without const.
constexpr XrmOptionDescRec option(const char* word, const char* resource, XrmOptionKind kind,
                                  const char* value = nullptr) {
    return {const_cast<char*>(word), const_cast<char*>(resource), kind, const_cast<char*>(value)};
}

// The toolkit's own options, as its manual lists them, in the byte order
// the parser's search relies on. The toolkit reads the display from the
// command line with these before it opens one, so the words each takes,
// its abbreviations and what -xrm gives decide the name as they do there:
// "-xrm -display" gives no display, "-d :1" does. Columns: word, resource,
// kind, value of a word that takes none.
constexpr XrmOptionDescRec toolkit_options[] = {
    option("+rv", "*reverseVideo", XrmoptionNoArg, "off"),
    option("+synchronous", "*synchronous", XrmoptionNoArg, "off"),
    option("-background", "*background", XrmoptionSepArg),
    option("-bd", "*borderColor", XrmoptionSepArg),
    option("-bg", "*background", XrmoptionSepArg),
    option("-bordercolor", "*borderColor", XrmoptionSepArg),
    option("-borderwidth", ".borderWidth", XrmoptionSepArg),
    option("-bw", ".borderWidth", XrmoptionSepArg),
    option("-display", ".display", XrmoptionSepArg),
    option("-fg", "*foreground", XrmoptionSepArg),
    option("-fn", "*font", XrmoptionSepArg),
    option("-font", "*font", XrmoptionSepArg),
    option("-foreground", "*foreground", XrmoptionSepArg),
    option("-geometry", ".geometry", XrmoptionSepArg),
    option("-iconic", ".iconic", XrmoptionNoArg, "on"),
    option("-name", ".name", XrmoptionSepArg),
    option("-reverse", "*reverseVideo", XrmoptionNoArg, "on"),
    option("-rv", "*reverseVideo", XrmoptionNoArg, "on"),
    option("-selectionTimeout", ".selectionTimeout", XrmoptionSepArg),
    option("-synchronous", "*synchronous", XrmoptionNoArg, "on"),
    option("-title", ".title", XrmoptionSepArg),
    option("-xnllanguage", ".xnlLanguage", XrmoptionSepArg),
    option("-xrm", nullptr, XrmoptionResArg),
    option("-xtsessionID", ".sessionID", XrmoptionSepArg),
};

}  // namespace

std::string toolkit_display_name(int argc, char** argv) {
    // Without it the parser's values have no type, and none is a string.
    XrmInitialize();
    // The parser takes out what it reads: it reads a copy.
    std::vector<char*> words(argv, argv + argc);
    words.push_back(nullptr);
    std::vector<XrmOptionDescRec> table(std::begin(toolkit_options), std::end(toolkit_options));
    int count = argc;
    XrmDatabase given = nullptr;
    XrmParseCommand(&given, table.data(), static_cast<int>(table.size()), ".", &count, words.data());
    // Looked up as the toolkit looks it up: ".display", a string.
    XrmQuark names[] = {XrmPermStringToQuark("."), XrmPermStringToQuark("display"), NULLQUARK};
    XrmRepresentation type = NULLQUARK;
    XrmValue value{};
    const char* named = nullptr;
    if (given && XrmQGetResource(given, names, names, &type, &value) && type == XrmPermStringToQuark("String"))
        named = value.addr;
    std::string name = XDisplayName(named);
    if (given) XrmDestroyDatabase(given);
    return name;
}

std::string unopened_display_line(const std::string& name, const char* display_variable) {
    if (!name.empty()) return "xprismoire: cannot open display " + on_one_line(name);
    return std::string("xprismoire: cannot open a display: DISPLAY is ") + (display_variable ? "empty" : "unset") +
           "; name one with -display or DISPLAY";
}
