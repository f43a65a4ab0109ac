#include "display/composer.h"

#include <cstdio>

#include "display/frame.h"

// Each composer's maker, in the composer's own file.
std::unique_ptr<Composer> make_server_composer(const ComposerSetup& setup);
std::unique_ptr<Composer> make_client_composer(const ComposerSetup& setup);
std::unique_ptr<Composer> make_ring_composer(const ComposerSetup& setup);

// The composers. The first row is the one that always works, the default
// and the stand-in for any other that cannot. Columns: word, what it does,
// maker, tried by auto, by auto only on a local display, why it may not
// work when asked for by name.
const ComposerRow composer_table[] = {
    {"server", "the server masks and OR-copies every level", make_server_composer, false, false,
     "cannot be used here"},
    {"client", "the program tiles in its own memory and shares the frame with the server (MIT-SHM)",
     make_client_composer, true, true, "this display shares no memory with the program"},
    {"ring",
     "the server, with plain copies where one cell reaches and OR only along the cells' borders",
     make_ring_composer, true, false, "cannot be used here"},
    {"auto", "client where it works, else ring", nullptr, false, false, nullptr},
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

std::unique_ptr<Composer> choose_composer(const Surface& sf, Tiling& t, const std::string& word,
                                          const ComposerSetup& setup) {
    const ComposerRow& standby = composer_table[0];
    for (const ComposerRow* row = composer_table; row->word; ++row) {
        if (word != row->word) continue;
        if (!row->make) {
            if (auto composer = first_auto_tries(sf, t, setup)) return composer;
        } else if (auto composer = opened(*row, sf, t, setup)) {
            return composer;
        } else {
            std::fprintf(stderr, "xprismoire: -compose %s: %s; the server composes\n", row->word, row->unusable);
        }
        break;
    }
    return opened(standby, sf, t, setup);
}
