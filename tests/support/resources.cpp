/*
 * Finds which client an id belongs to and asks the server, through X-Resource, what that client
 * holds. The lookups by owner fetch a fresh client list and compare the id, without the client's
 * mask bits, with its base, so a window, another id or the base itself picks the same client.
 * Counts come from the per-type query and ids from the byte query; sizes are then read id by id,
 * so they can miss pixmaps freed in between.
 */
#include "support/resources.h"

#include <X11/extensions/XRes.h>

#include <tuple>
#include <type_traits>

int client_pixmap_count(Display* dpy, Window owned) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    // Stays -1 when no client matches; a matched client with no PIXMAP entry gives 0.
    int pixmaps = -1;
    Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    for (int i = 0; i < clients_number; ++i) {
        // With base 0x400000 and mask 0x1fffff, window 0x400003 leaves 0x400000 and matches, while
        // 0x600001 leaves 0x600000 and is skipped.
        if ((owned & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        pixmaps = 0;
        for (int t = 0; t < types_number; ++t)
            if (types[t].resource_type == pixmap_atom) pixmaps = static_cast<int>(types[t].count);
        XFree(types);
    }
    XFree(clients);
    return pixmaps;
}

// The record that names one resource in the X-Resource byte query, as its
// request declares it.
template <typename> struct Parameters;
// Takes a function type apart into its parameter types; index 3 below is the fourth parameter, a
// pointer to the record, and the pointer is then removed.
template <typename R, typename... A> struct Parameters<R(A...)> {
    using type = std::tuple<A...>;
};
using ResourceName =
    std::remove_pointer_t<std::tuple_element_t<3, Parameters<decltype(XResQueryResourceBytes)>::type>>;

// An empty list can mean no matching client, a failed byte query or a client without pixmaps.
std::vector<unsigned long> client_pixmap_ids(Display* dpy, Window owned) {
    std::vector<unsigned long> ids;
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    XID client = None;
    for (int i = 0; i < clients_number; ++i)
        if ((owned & ~clients[i].resource_mask) == clients[i].resource_base) client = clients[i].resource_base;
    XFree(clients);
    if (client == None) return ids;
    // Every resource of the client: the server finds none where the type
    // is given without a resource.
    ResourceName everything = {None, None};
    long found = 0;
    XResResourceSizeValue* values = nullptr;
    if (XResQueryResourceBytes(dpy, client, 1, &everything, &found, &values) != Success) return ids;
    const Atom pixmap_atom = XInternAtom(dpy, "PIXMAP", False);
    for (long i = 0; i < found; ++i) {
        // These bindings go by position, so the names are local to this loop and their number must
        // equal that of the struct's members.
        const auto& [size, crosses_number, crosses] = values[i];
        const auto& [name, bytes, references, uses] = size;
        if (name.type == pixmap_atom) ids.push_back(name.resource);
    }
    XResResourceSizeValuesDestroy(found, values);
    return ids;
}

std::vector<std::pair<int, int>> client_pixmap_sizes(Display* dpy, Window owned) {
    std::vector<std::pair<int, int>> sizes;
    // A pixmap freed since the list was made is no error here.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (unsigned long pixmap : client_pixmap_ids(dpy, owned)) {
        Window root = None;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        // Zero means the pixmap is gone, and it is left out of the sizes.
        if (XGetGeometry(dpy, pixmap, &root, &x, &y, &width, &height, &border, &depth))
            sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    }
    // Any error still on its way must arrive before the old handler returns, as Xlib's default one
    // ends the process.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return sizes;
}

std::map<std::string, long> client_resources(Display* dpy, Window owned) {
    std::map<std::string, long> held;
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    for (int i = 0; i < clients_number; ++i) {
        if ((owned & ~clients[i].resource_mask) != clients[i].resource_base) continue;
        int types_number = 0;
        XResType* types = nullptr;
        XResQueryClientResources(dpy, clients[i].resource_base, &types_number, &types);
        long total = 0;
        for (int t = 0; t < types_number; ++t) {
            char* name = XGetAtomName(dpy, types[t].resource_type);
            // Adds instead of assigning, so types whose names can't be read share one "?" entry.
            held[name ? name : "?"] += types[t].count;
            total += types[t].count;
            if (name) XFree(name);
        }
        // Set even for a client that holds nothing, so an empty map means that no client matched.
        held["total"] = total;
        XFree(types);
    }
    XFree(clients);
    return held;
}

std::vector<XID> client_bases(Display* dpy) {
    int clients_number = 0;
    XResClient* clients = nullptr;
    XResQueryClients(dpy, &clients_number, &clients);
    std::vector<XID> bases;
    for (int i = 0; i < clients_number; ++i) bases.push_back(clients[i].resource_base);
    XFree(clients);
    return bases;
}
