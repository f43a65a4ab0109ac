// The display named in the line for one that did not open is the one the
// toolkit tried: each command line is handed to the toolkit itself, whose
// own report of the display it could not open is the answer.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "x11/windows/display_name.h"

namespace {

int report_fd = -1;

// The toolkit's report of a display it could not open carries the name it
// tried; any other error is no answer.
void note_toolkit_error(String name, String, String, String, String* params, Cardinal* params_number) {
    std::string tried = std::strcmp(name, "invalidDisplay") == 0 && *params_number == 1 ? params[0] : "?";
    ssize_t ignored = write(report_fd, tried.data(), tried.size());
    (void)ignored;
    _exit(0);
}

struct Names {
    std::string ours, toolkits;
};

// In a child of its own, where DISPLAY is set (or not) and the toolkit's
// error ends the process: the name computed for the line, then the
// toolkit's, with a NUL between.
Names names_for(const std::vector<std::string>& words, const char* display) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        report_fd = pipe_fds[1];
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        std::vector<std::string> all = {"xprismoire"};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& w : all) argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(all.size());
        std::string ours = toolkit_display_name(argc, argv.data()) + '\0';
        ssize_t ignored = write(report_fd, ours.data(), ours.size());
        (void)ignored;
        XtSetErrorMsgHandler(note_toolkit_error);
        XtAppContext app = nullptr;
        XtAppInitialize(&app, "XPrismoire", nullptr, 0, &argc, argv.data(), nullptr, nullptr, 0);
        _exit(3);  // it opened: no display name of the cases should
    }
    close(pipe_fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::size_t nul = text.find('\0');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || nul == std::string::npos) return {text, "(no answer)"};
    return {text.substr(0, nul), text.substr(nul + 1)};
}

}  // namespace

TEST(DisplayName, TheNameIsTheOneTheToolkitTried) {
    struct Case {
        std::vector<std::string> words;
        const char* display;  // DISPLAY, nullptr: unset
        const char* tried;
    };
    // Names without a colon, which no connection is tried for.
    const std::vector<Case> cases = {
        {{}, nullptr, ""},
        {{}, "from-variable", "from-variable"},
        {{}, "", ""},
        {{"-display", "given"}, "from-variable", "given"},
        {{"-display", "given"}, nullptr, "given"},
        {{"-d", "short"}, "from-variable", "short"},
        {{"-disp", "shorter"}, "from-variable", "shorter"},
        {{"-display", "first", "-display", "last"}, nullptr, "last"},
        {{"-display", ""}, "from-variable", "from-variable"},
        {{"-display"}, "from-variable", "from-variable"},
        {{"-displayx", "longer"}, "from-variable", "from-variable"},
        {{"-D", "capital"}, "from-variable", "from-variable"},
        {{"--display", "doubled"}, "from-variable", "from-variable"},
        {{"-", "ambiguous"}, "from-variable", "from-variable"},
        {{"-xrm", "-display", "taken"}, "from-variable", "from-variable"},
        {{"-geometry", "-display", "taken"}, "from-variable", "from-variable"},
        {{"-iconic", "-display", "after-a-flag"}, nullptr, "after-a-flag"},
        {{"stray", "-display", "after-a-stray"}, nullptr, "after-a-stray"},
        {{"-xrm", "*display: by-resource"}, "from-variable", "by-resource"},
        // The toolkit looks the name up under a component of its own:
        // neither a tight one from the top nor the class reaches it.
        {{"-xrm", ".display: tight"}, "from-variable", "from-variable"},
        {{"-xrm", "XPrismoire.display: by-class"}, "from-variable", "from-variable"},
        {{"-xrm", "*display: by-resource", "-display", "by-option"}, nullptr, "by-option"},
        {{"-display", "two\nlines"}, nullptr, "two\nlines"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        SCOPED_TRACE(shown + "DISPLAY " + (c.display ? c.display : "unset"));
        Names names = names_for(c.words, c.display);
        EXPECT_EQ(names.toolkits, c.tried) << "the toolkit's own";
        EXPECT_EQ(names.ours, names.toolkits);
    }
}

TEST(DisplayName, TheLineNamesTheDisplayOrSaysNoneWasNamed) {
    EXPECT_EQ(unopened_display_line(":7", ":7"), "xprismoire: cannot open display :7");
    EXPECT_EQ(unopened_display_line("host:0\n", nullptr), "xprismoire: cannot open display host:0\\n");
    EXPECT_EQ(unopened_display_line("", nullptr),
              "xprismoire: cannot open a display: DISPLAY is unset; name one with -display or DISPLAY");
    EXPECT_EQ(unopened_display_line("", ""),
              "xprismoire: cannot open a display: DISPLAY is empty; name one with -display or DISPLAY");
}
