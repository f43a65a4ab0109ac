// The program's state lives in its one record, passed down: the program's
// own writable objects are only what the signal handler and the X error
// handlers must reach, which cannot be handed anything of the program's.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names of the objects in the binary's writable data (.data, .bss),
// demangled, as objdump lists its symbol table.
std::set<std::string> writable_objects(const std::string& binary) {
    std::string command = "objdump -t -C '" + binary + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::set<std::string> names;
    if (!pipe) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::istringstream fields(text);
        std::string address, flags, kind, section;
        fields >> address >> flags;
        if (flags.size() == 1 && flags != "O") fields >> kind;  // the binding, then the kind
        else kind = flags;
        if (kind != "O") continue;
        fields >> section;
        if (section != ".data" && section != ".bss") continue;
        std::string size, name;
        fields >> size;
        std::getline(fields >> std::ws, name);
        names.insert(name);
    }
    pclose(pipe);
    return names;
}

// What the C and C++ runtimes, the sanitizers and the libraries put there
// (copies of library objects the program names, such as the label
// widget's and the application shell's classes).
bool from_elsewhere(const std::string& name) {
    return name.empty() || name[0] == '_' || name[0] == '.' || name.find('@') != std::string::npos ||
           name.rfind("completed.", 0) == 0 || name.rfind("DW.ref.", 0) == 0 || name == "labelWidgetClass" ||
           name == "applicationShellWidgetClass";
}

}  // namespace

TEST(Program, StateLivesInTheRecordAndOnlyHandlersReachFileScope) {
    // One record for each kind of handler, which the X library, the
    // toolkit or the system calls with nothing of the program's.
    const std::set<std::string> allowed = {
        // The SIGINT handler's note and the pipe that wakes the loop.
        "(anonymous namespace)::interrupt",
        // The ending's deadline, armed from the signals' handler, which
        // notes that the end was asked for; whether the deadline's handler
        // finds the wallpaper still owed.
        "(anonymous namespace)::ending",
        // The X error handler of a few requests made under a trap, and the
        // one of the window drawn in.
        "(anonymous namespace)::trap",
        "(anonymous namespace)::watch",
        // Extensions' events reach the toolkit's dispatcher with nothing
        // of the program's.
        "(anonymous namespace)::dispatching",
        // The handlers before the X libraries' memory handlers, which
        // those call for anything else.
        "(anonymous namespace)::earlier",
    };
    std::set<std::string> own;
    for (const std::string& name : writable_objects(XPRISMOIRE_BINARY))
        if (!from_elsewhere(name)) own.insert(name);
    ASSERT_FALSE(own.empty()) << "no symbols read from " << XPRISMOIRE_BINARY;
    for (const std::string& name : own) EXPECT_EQ(allowed.count(name), 1u) << name << " is writable and global";
}
