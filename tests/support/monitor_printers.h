// Test support: the monitor layout and what it holds, written out readably
// in GoogleTest's failure messages. GoogleTest finds a PrintTo only by the
// argument's namespace, so these stand where the records do, in the global
// namespace; elsewhere a failure shows the records' bytes.
#pragma once

#include <ostream>

#include "geometry/monitors.h"

inline void PrintTo(const MonitorRect& m, std::ostream* os) {
    *os << m.width << "x" << m.height << "+" << m.x << "+" << m.y << (m.primary ? " primary" : "");
}

inline void PrintTo(const PictureSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

inline void PrintTo(const PictureArea& a, std::ostream* os) {
    *os << "+" << a.x << "+" << a.y << " of size " << a.size_index << (a.primary ? " primary" : "");
}

inline void PrintTo(const MonitorLayout& l, std::ostream* os) {
    const char* between = "";
    *os << "sizes {";
    for (const PictureSize& s : l.sizes) {
        *os << between << " ";
        PrintTo(s, os);
        between = ",";
    }
    between = "";
    *os << " }, areas {";
    for (const PictureArea& a : l.areas) {
        *os << between << " ";
        PrintTo(a, os);
        between = ",";
    }
    *os << " }";
}
