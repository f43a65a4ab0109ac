/*
 * Stateless tests on values the caller passes in; neither asks the server.
 */
#include "base/xwayland.h"

#include <algorithm>

bool is_xwayland(bool xwayland_extension, const std::vector<std::string>& output_names) {
    return xwayland_extension || std::any_of(output_names.begin(), output_names.end(), [](const std::string& name) {
               // Position 0 lets only a prefix match, as in XWAYLAND0.
               return name.rfind("XWAYLAND", 0) == 0;
           });
}

bool draws_on_real_root(bool root, bool embedded) { return root && !embedded; }
