#include "display/composer.h"

#include <cstdio>

#include "display/frame.h"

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

static std::unique_ptr<Composer> opened(const ComposerRow& row, const Surface& sf, Tiling& t,
                                        const ComposerSetup& setup) {
    std::unique_ptr<Composer> composer = row.make(setup);
    if (!composer->open(sf, t)) return nullptr;
    composer->word = row.word;
    return composer;
}

static std::unique_ptr<Composer> first_auto_tries(const Surface& sf, Tiling& t, const ComposerSetup& setup) {
    bool local = local_connection(sf.display);
    for (const ComposerRow* row = composer_table; row->word; ++row) {
        if (!row->tried_by_auto || (row->local_only && !local)) continue;
        if (auto composer = opened(*row, sf, t, setup)) return composer;
    }
    return nullptr;
}

static const ComposerRow* row_of(const std::string& word) {
    for (const ComposerRow* row = composer_table; row->word; ++row)
        if (word == row->word) return row;
    return nullptr;
}

std::unique_ptr<Composer> choose_composer(const Surface& sf, Tiling& t, const std::string& word,
                                          const ComposerSetup& setup) {
    const ComposerRow* row = row_of(word);
    if (row && !row->make)
        if (auto composer = first_auto_tries(sf, t, setup)) return composer;
    // Asked for by name: it, or its stand-ins in turn, the one said once.
    bool said = false;
    for (; row && row->make; row = row->stand_in ? row_of(row->stand_in) : nullptr) {
        if (auto composer = opened(*row, sf, t, setup)) return composer;
        if (!said && row->stand_in)
            std::fprintf(stderr, "xprismoire: -compose %s: %s; the %s composer takes over\n", row->word,
                         row->unusable, row->stand_in);
        said = true;
    }
    return opened(composer_table[0], sf, t, setup);
}
