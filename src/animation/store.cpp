#include "animation/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animation/tokens.h"
#include "base/memory.h"
#include "base/one_line.h"

#ifndef XPRISMOIRE_DATA_DIR
#define XPRISMOIRE_DATA_DIR "/usr/local/lib/X11/XPrismoire/"
#endif

const char* const animation_data_dir = XPRISMOIRE_DATA_DIR;

namespace {

// Where the numbers come from: the file or a byte block, through the one
// integer configuration of the token reader. A file whose read fails is
// read no further: every number after is 0, and the failure is kept for
// the file's refusal.
struct NumberSource {
    void* handle;
    int kind;
    int read_error = 0;  // errno of the failed read; 0 while none failed
    int next(std::string* written = nullptr) {
        if (read_error == 0) {
            int value = read_integer(handle, kind, written);
            if (kind != file_source || !std::ferror(static_cast<std::FILE*>(handle))) return value;
            read_error = errno != 0 ? errno : EIO;
        }
        if (written) written->assign(1, '0');
        return 0;
    }
};

// Bytes the file may still make us allocate. Every record and value array is
// charged before it is made, so a hostile count is refused before any large
// allocation, and reading zeros past the end of a short file stays bounded
// too, since each record read costs something. Each array is charged what
// the heap really spends on it, not only its bytes.
class Budget {
public:
    explicit Budget(std::size_t limit) : left_(limit) {}
    bool charge(std::uint64_t count, std::size_t each) {
        std::uint64_t bytes = animation_block_cost(count * each);  // counts are ints: no overflow
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }

private:
    std::uint64_t left_;
};

std::string budget_text(std::size_t budget) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    if (budget % mib == 0 && budget > 0) return std::to_string(budget / mib) + " MiB";
    return std::to_string(budget) + " bytes";
}

void refuse(Store& st, const char* name, const std::string& why) {
    free_animations(st);
    std::string shown = name ? on_one_line(name) + " " : "";
    std::fprintf(stderr, "xprismoire: animation file %srefused: %s\n", shown.c_str(), why.c_str());
}

std::string at(int i, int j) {
    return "animation " + std::to_string(i) + ", picture " + std::to_string(j);
}

// Reads a picture's values for one kind of element; false when the budget
// refuses them. A count of 0 becomes one element at the origin, a negative
// count is kept and gets no values.
bool read_values(NumberSource& in, Budget& budget, int& number, int per_element,
                 std::int8_t*& data) {
    data = nullptr;
    if (number < 0) return true;
    const bool replaced = number == 0;
    const int elements = replaced ? 1 : number;
    if (!budget.charge(static_cast<std::uint64_t>(elements) * per_element, 1)) return false;
    data = allocate_array<std::int8_t>(static_cast<std::size_t>(elements) * per_element,
                                       "animation values");
    if (replaced) {
        number = 1;  // calloc already gave the zeros
        return true;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(elements) * per_element; ++k)
        data[k] = static_cast<std::int8_t>(static_cast<std::uint8_t>(in.next()));  // low 8 bits
    return true;
}

// An animation's pictures, or the refusal of the file ("" when read). Each
// count too large for the budget is named as the file writes it, so that
// one beyond int is not told as INT_MAX.
std::string read_pictures(NumberSource& in, Budget& budget, Animation& animation, int i,
                          const std::string& budget_words) {
    std::string written;
    animation.pictures_number = in.next(&written);
    if (animation.pictures_number <= 0) return "";
    if (!budget.charge(animation.pictures_number, sizeof(Picture)))
        return "animation " + std::to_string(i) + " with " + written + " pictures takes it past " + budget_words;
    animation.pictures = allocate_array<Picture>(animation.pictures_number, "pictures");
    for (int j = 0; j < animation.pictures_number && in.read_error == 0; ++j) {
        Picture& picture = animation.pictures[j];
        std::string lines_written, circles_written;
        picture.hold_seconds = in.next();
        picture.lines_number = in.next(&lines_written);
        picture.circles_number = in.next(&circles_written);
        if (in.read_error != 0) break;
        if (!read_values(in, budget, picture.lines_number, 4, picture.line_data))
            return at(i, j) + " with " + lines_written + " lines takes it past " + budget_words;
        if (!read_values(in, budget, picture.circles_number, 2, picture.circle_data))
            return at(i, j) + " with " + circles_written + " circles takes it past " + budget_words;
    }
    return "";
}

void read_store(Store& st, NumberSource in, const char* name) {
    free_animations(st);
    Budget budget(st.memory_budget);
    const std::string budget_words = budget_text(st.memory_budget);

    std::string written;
    int number = in.next(&written);
    std::string problem;
    if (number > 0 && !budget.charge(number, sizeof(Animation))) {
        problem = "its " + written + " animations need more than " + budget_words;
    } else if (number > 0) {
        st.animations = allocate_array<Animation>(number, "animations");
        st.animations_number = number;
        for (int i = 0; i < number && problem.empty() && in.read_error == 0; ++i)
            problem = read_pictures(in, budget, st.animations[i], i, budget_words);
    } else {
        st.animations_number = number;  // kept as read; nothing below it
    }
    if (in.read_error != 0) problem = std::string("it cannot be read: ") + std::strerror(in.read_error);
    if (!problem.empty()) refuse(st, name, problem);
}
}  // namespace

std::uint64_t animation_block_cost(std::uint64_t bytes) {
    // The C library's heap puts a header before each block, rounds it to 16
    // bytes and hands out no chunk under 32: a picture's one zero line and one
    // zero circle, 6 bytes of values, take 64. Charging only the bytes let a
    // file of nine characters ("1 1700000", pictures read on zeros past its
    // end) make the heap hold more than twice the budget.
    constexpr std::uint64_t header = 8, alignment = 16, smallest = 32;
    std::uint64_t cost = (bytes + header + alignment - 1) / alignment * alignment;
    return cost < smallest ? smallest : cost;
}

void read_animations(Store& st, std::FILE* file, const char* name) {
    read_store(st, NumberSource{file, file_source}, name);
}

void read_animations(Store& st, const void* bytes, std::size_t length, const char* name) {
    ByteSource block{static_cast<const unsigned char*>(bytes), length, 0};
    read_store(st, NumberSource{&block, buffer_source}, name);
}

std::string data_dir_beside(const std::string& program_path) {
    std::size_t slash = program_path.rfind('/');
    if (slash == std::string::npos) return "";
    std::string dir = program_path.substr(0, slash);
    std::size_t parent = dir.rfind('/');
    if (parent == std::string::npos || dir.substr(parent) != "/bin") return "";
    return dir.substr(0, parent) + "/lib/X11/XPrismoire/";
}

std::string build_tree_data_dir(const std::string& program_path, const std::string& working_dir,
                                const std::string& build_dir, const std::string& source_dir) {
    if (build_dir.empty() || source_dir.empty()) return "";
    std::size_t slash = program_path.rfind('/');
    if (slash == std::string::npos) return "";
    // Compared as files, not as text: the build folder may have been named
    // through a link or with a trailing slash.
    namespace fs = std::filesystem;
    auto same = [](const std::string& a, const std::string& b) {
        std::error_code error;
        return fs::equivalent(a, b, error) && !error;
    };
    const std::string program_dir = slash == 0 ? "/" : program_path.substr(0, slash);
    if (!same(program_dir, build_dir)) return "";
    if (!same(working_dir, source_dir) && !same(working_dir, build_dir)) return "";
    std::string dir = source_dir;
    if (dir.back() != '/') dir += '/';
    return dir + "data/";
}

std::vector<std::string> animation_candidates(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<std::string> candidates;
    if (!name.empty()) candidates.push_back(name);
    if (!name.empty() && name.front() == '/') return candidates;
    for (std::string folder : folders) {
        if (folder.empty()) continue;
        // A folder given without its closing slash still names the folder.
        if (folder.back() != '/') folder += '/';
        std::string candidate = folder + name;
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(candidate);
    }
    return candidates;
}

static std::string own_path() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    return std::string(path, static_cast<std::size_t>(length));
}

// The repository's data folder, for the program run from its build tree
// (from the top of the source tree or of the build tree); "" for an
// installed program and for a build made without the rule.
static std::string own_build_tree_data_dir(const std::string& program) {
#if defined(XPRISMOIRE_BUILD_TREE) && defined(XPRISMOIRE_SOURCE_TREE)
    char here[4096];
    if (!getcwd(here, sizeof here)) return "";
    return build_tree_data_dir(program, here, XPRISMOIRE_BUILD_TREE, XPRISMOIRE_SOURCE_TREE);
#else
    (void)program;
    return "";
#endif
}

namespace {
struct OpenedFile {
    std::FILE* file = nullptr;
    bool missing = false;  // nothing of that name: the next one is tried
    std::string why;       // there, but not read
};
}  // namespace

// Only a regular file of a size the budget can hold is read: a device
// would be read for ever, a FIFO nobody writes would block, a folder reads
// as nothing. Opened without blocking, then looked at through the one
// descriptor, so that nothing can swap the name in between.
static OpenedFile open_animation_file(const std::string& path, std::size_t memory_budget) {
    OpenedFile opened;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A name that cannot name a file is as absent as one that names none.
        opened.missing = errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
        opened.why = errno == EACCES ? "permission denied" : std::strerror(errno);
        return opened;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        opened.why = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (static_cast<std::uint64_t>(status.st_size) > largest_animation_file(memory_budget)) {
        opened.why = "too large: " + std::to_string(status.st_size) + " bytes, more than the " +
                     std::to_string(largest_animation_file(memory_budget)) + " an animation file may have";
    } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        opened.file = fdopen(fd, "r");
        if (opened.file) return opened;
        opened.why = std::strerror(errno);
    }
    close(fd);
    return opened;
}

AnimationSearch load_animations(Store& st, const char* name, const char* data_dir) {
    AnimationSearch search;
    if (!name) {
        free_animations(st);
        return search;
    }
    // The name as it stands, the build tree's data folder, the data
    // directory, then the one beside the installed program, which follows
    // the prefix it was installed under even when that differs from the one
    // it was built for. Candidates are any length: the name is not cut or
    // overrun.
    const std::string program = own_path();
    const std::vector<std::string> folders = {own_build_tree_data_dir(program), data_dir ? data_dir : "",
                                              program.empty() ? "" : data_dir_beside(program)};
    for (const std::string& candidate : animation_candidates(name, folders)) {
        search.tried.push_back(candidate);
        OpenedFile opened = open_animation_file(candidate, st.memory_budget);
        if (opened.missing) continue;
        if (!opened.file) {
            search.refused = "xprismoire: animation file " + on_one_line(candidate) + " refused: " + opened.why;
            break;
        }
        read_animations(st, opened.file, candidate.c_str());
        std::fclose(opened.file);
        search.found = true;
        return search;
    }
    free_animations(st);  // no file: no animations
    return search;
}

std::string no_file_line(const AnimationSearch& search) {
    if (search.found) return "";
    if (!search.refused.empty()) return search.refused;
    std::string line = "xprismoire: no animation file found (tried:";
    for (std::size_t k = 0; k < search.tried.size(); ++k) line += (k ? ", " : " ") + on_one_line(search.tried[k]);
    return line + ")";
}

void dump_animations(const Store& st, std::FILE* out) {
    if (!out) return;
    std::fprintf(out, "animations_number = %d\n\n", st.animations_number);
    for (int i = 0; st.animations && i < st.animations_number; ++i) {
        const Animation& animation = st.animations[i];
        std::fprintf(out, "animations[%d].pictures_number = %d\n\n", i,
                     animation.pictures_number);
        for (int j = 0; animation.pictures && j < animation.pictures_number; ++j) {
            const Picture& picture = animation.pictures[j];
            std::fprintf(out, "animations[%d].pictures[%d].count = %" PRId64 "\n", i, j,
                         picture.hold_seconds);
            std::fprintf(out, "animations[%d].pictures[%d].lines_number = %d\n", i, j,
                         picture.lines_number);
            std::fprintf(out, "animations[%d].pictures[%d].circles_number = %d\n", i, j,
                         picture.circles_number);
            std::fputs("Line Data : ", out);
            for (int k = 0; picture.line_data && k < picture.lines_number; ++k) {
                const std::int8_t* v = picture.line_data + 4 * k;
                std::fprintf(out, "%d %d %d %d   ", v[0], v[1], v[2], v[3]);
            }
            std::fputs("\nCircle Data : ", out);
            for (int k = 0; picture.circle_data && k < picture.circles_number; ++k) {
                const std::int8_t* v = picture.circle_data + 2 * k;
                std::fprintf(out, "%d %d   ", v[0], v[1]);
            }
            std::fputs("\n\n", out);
        }
    }
    std::fflush(out);
}

void free_animations(Store& st) {
    if (st.animations) {
        for (int i = 0; i < st.animations_number; ++i) {
            Animation& animation = st.animations[i];
            if (!animation.pictures) continue;
            for (int j = 0; j < animation.pictures_number; ++j) {
                std::free(animation.pictures[j].line_data);
                std::free(animation.pictures[j].circle_data);
            }
            std::free(animation.pictures);
        }
        std::free(st.animations);
    }
    // Cleared so that a second call, or playback afterwards, finds nothing.
    st.animations = nullptr;
    st.animations_number = 0;
}
