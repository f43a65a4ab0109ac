#include "display/composer.h"

#include <cstdio>
#include <cstring>

#include "display/frame.h"

static bool open_prescribed(const Surface&, Tiling&) { return true; }
static void keep_prescribed(const Surface&, Tiling&) {}
static void close_prescribed(const Surface&, const Tiling&) {}
void shown_at_once(const Surface&, const Tiling&) {}

const Composer prescribed_composer = {"prescribed",    open_prescribed, compose_frame,  shown_at_once,
                                      show_last_level, keep_prescribed, close_prescribed};

static const Composer* active = &prescribed_composer;

const Composer& active_composer() { return *active; }

void choose_composer(const Surface& sf, Tiling& t, const char* word) {
    active = &prescribed_composer;
    if (!word || std::strcmp(word, "prescribed") == 0) return;
    if (std::strcmp(word, "auto") == 0) {
        if (local_connection(sf.display) && client_composer.open(sf, t)) active = &client_composer;
        else if (ring_composer.open(sf, t)) active = &ring_composer;
        return;
    }
    if (std::strcmp(word, "client") == 0) {
        if (client_composer.open(sf, t)) {
            active = &client_composer;
            return;
        }
        std::fprintf(stderr, "xprismoire: -compose client: this display shares no memory with the program; "
                             "the server composes\n");
        return;
    }
    if (ring_composer.open(sf, t)) {  // ring, the one word left
        active = &ring_composer;
        return;
    }
    std::fprintf(stderr, "xprismoire: -compose %s: cannot be used here; the server composes\n", word);
}
