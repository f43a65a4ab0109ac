#include "x11/compose/composer.h"

#include <algorithm>
#include <cstdio>

#include "x11/compose/frame.h"
#include "x11/windows/connection.h"

// Each composer's maker, in the composer's own file.
std::unique_ptr<Composer> make_server_composer(const ComposerSetup& setup);
std::unique_ptr<Composer> make_client_composer(const ComposerSetup& setup);
std::unique_ptr<Composer> make_ring_composer(const ComposerSetup& setup);

// The composers. The first row always works and is the last stand-in.
// Columns: word, what it does, maker, tried by auto, by auto only on a local
// display, why it may not work when asked for by name, the row that takes
// over then.
const ComposerRow composer_table[] = {
    {"server", "the server masks and OR-copies every level", make_server_composer, false, false,
     "cannot be used here", nullptr},
    {"client", "the program tiles in its own memory and shares the frame with the server (MIT-SHM)",
     make_client_composer, true, true, "this display shares no memory with the program", "ring"},
    {"ring",
     "the server, with plain copies where one cell reaches and OR only along the cells' borders",
     make_ring_composer, true, false, "cannot be used here", "server"},
    {"auto", "client where it works, else ring", nullptr, false, false, nullptr, nullptr},
    {},
};

void Composer::show(const Surface& sf, const Tiling& t) { show_last_level(sf, t); }

std::vector<std::string> composer_words() {
    std::vector<std::string> words;
    for (const ComposerRow* row = composer_table; row->word; ++row) words.push_back(row->word);
    return words;
}

std::vector<std::string> composing_words() {
    std::vector<std::string> words;
    for (const ComposerRow* row = composer_table; row->word; ++row)
        if (row->make) words.push_back(row->word);
    return words;
}

// Opened, or why not where the composer knows (else nullptr and empty).
static std::unique_ptr<Composer> opened(const ComposerRow& row, const Surface& sf, Tiling& t,
                                        const ComposerSetup& setup, std::string* why = nullptr) {
    std::unique_ptr<Composer> composer = row.make(setup);
    if (!composer->open(sf, t)) {
        if (why) *why = composer->why_not();
        return nullptr;
    }
    composer->word = row.word;
    return composer;
}

// Named by -compose, or taken by auto or kept from before a rebuild.
static void say_stand_in(const ComposerRow& row, const std::string& why, bool named) {
    std::fprintf(stderr, named ? "xprismoire: -compose %s: %s; the %s composer takes over\n"
                               : "xprismoire: the %s composer: %s; the %s composer takes over\n",
                 row.word, why.empty() ? row.unusable : why.c_str(), row.stand_in);
}

// Why auto does not try a composer that works on a local display only.
constexpr const char* remote_display = "this display is reached over the network and shares no memory with the program";

// Every row that auto passes over is said with its reason, since the user
// who reads that auto takes the client composer where memory is shared
// would expect it to be the one.
static std::unique_ptr<Composer> first_auto_tries(const Surface& sf, Tiling& t, const ComposerSetup& setup) {
    bool local = local_connection(sf.connection.display);
    for (const ComposerRow* row = composer_table; row->word; ++row) {
        if (!row->tried_by_auto) continue;
        std::string why;
        if (row->local_only && !local)
            why = remote_display;
        else if (auto composer = opened(*row, sf, t, setup, &why))
            return composer;
        if (row->stand_in) say_stand_in(*row, why, false);
    }
    return nullptr;
}

static const ComposerRow* row_of(const std::string& word) {
    for (const ComposerRow* row = composer_table; row->word; ++row)
        if (word == row->word) return row;
    return nullptr;
}

// Asked for by name: it, or its stand-ins in turn, the first failure said.
static std::unique_ptr<Composer> named_or_stand_in(const ComposerRow* row, const Surface& sf, Tiling& t,
                                                   const ComposerSetup& setup) {
    bool said = false;
    for (; row && row->make; row = row->stand_in ? row_of(row->stand_in) : nullptr) {
        std::string why;
        if (auto composer = opened(*row, sf, t, setup, &why)) return composer;
        if (!said && row->stand_in) say_stand_in(*row, why, true);
        said = true;
    }
    return opened(composer_table[0], sf, t, setup);
}

std::unique_ptr<Composer> choose_composer(const Surface& sf, Tiling& t, const std::string& word,
                                          const ComposerSetup& setup) {
    const ComposerRow* row = row_of(word);
    if (row && !row->make)
        if (auto composer = first_auto_tries(sf, t, setup)) return composer;
    return named_or_stand_in(row, sf, t, setup);
}

std::unique_ptr<Composer> keep_composing(std::unique_ptr<Composer> composer, const Surface& sf, Tiling& t,
                                         const ComposerSetup& setup) {
    std::string why = composer->why_not();
    const ComposerRow* row = composer->word ? row_of(composer->word) : nullptr;
    if (why.empty() || !row || !row->stand_in) return composer;
    composer->close(sf, t);
    say_stand_in(*row, why, false);
    return named_or_stand_in(row_of(row->stand_in), sf, t, setup);
}
