// Kept apart: the hook is declared only in Xlib's internal header.
#include "support/request_stream.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>

namespace {

RequestStream* watched = nullptr;

// Requests whose second byte means nothing: Xlib leaves there whatever its
// buffer held before, which says nothing of the request.
bool data_byte_unused(unsigned char opcode) {
    switch (opcode) {
    case X_ChangeWindowAttributes:
    case X_GetInputFocus:
    case X_ChangeGC:
    case X_CopyArea:
    case X_PolySegment:
    case X_FillPoly:
    case X_PolyFillRectangle:
    case X_PolyFillArc:
        return true;
    default:
        return false;
    }
}

// Where the stream stands: the bytes of the request under way, counted
// from its first.
struct Position {
    long offset = 0;   // within the current request
    long length = 0;   // of the current request, once known
    unsigned char header[8] = {};
} at;

// FillPoly's last two header bytes are unused as well, and Xlib leaves them
// as its buffer held them too: what the requests before wrote there, such as
// a window's icon.
bool fill_poly_pad(long offset) { return at.header[0] == X_FillPoly && (offset == 14 || offset == 15); }

void take(unsigned char byte) {
    if (at.offset < 8) at.header[at.offset] = byte;
    if ((at.offset == 1 && data_byte_unused(at.header[0])) || fill_poly_pad(at.offset)) byte = 0;
    if (at.offset == 3) {
        at.length = 4L * (at.header[2] | (at.header[3] << 8));
        if (at.length == 0) at.length = -1;  // a big request: its length follows
    }
    if (at.offset == 7 && at.length == -1)
        at.length = 4L * (at.header[4] | (at.header[5] << 8) | (at.header[6] << 16) | (long(at.header[7]) << 24));
    watched->bytes.push_back(byte);
    if (++at.offset == at.length) at = Position{};
}

void take_bytes(Display*, XExtCodes*, const char* data, long length) {
    if (!watched) return;
    for (long i = 0; i < length; ++i) take(static_cast<unsigned char>(data[i]));
}

// The core requests by opcode, from 1 to 119.
const char* const core_names[] = {
    nullptr, "CreateWindow", "ChangeWindowAttributes", "GetWindowAttributes", "DestroyWindow",
    "DestroySubwindows", "ChangeSaveSet", "ReparentWindow", "MapWindow", "MapSubwindows", "UnmapWindow",
    "UnmapSubwindows", "ConfigureWindow", "CirculateWindow", "GetGeometry", "QueryTree", "InternAtom",
    "GetAtomName", "ChangeProperty", "DeleteProperty", "GetProperty", "ListProperties", "SetSelectionOwner",
    "GetSelectionOwner", "ConvertSelection", "SendEvent", "GrabPointer", "UngrabPointer", "GrabButton",
    "UngrabButton", "ChangeActivePointerGrab", "GrabKeyboard", "UngrabKeyboard", "GrabKey", "UngrabKey",
    "AllowEvents", "GrabServer", "UngrabServer", "QueryPointer", "GetMotionEvents", "TranslateCoords",
    "WarpPointer", "SetInputFocus", "GetInputFocus", "QueryKeymap", "OpenFont", "CloseFont", "QueryFont",
    "QueryTextExtents", "ListFonts", "ListFontsWithInfo", "SetFontPath", "GetFontPath", "CreatePixmap",
    "FreePixmap", "CreateGC", "ChangeGC", "CopyGC", "SetDashes", "SetClipRectangles", "FreeGC", "ClearArea",
    "CopyArea", "CopyPlane", "PolyPoint", "PolyLine", "PolySegment", "PolyRectangle", "PolyArc", "FillPoly",
    "PolyFillRectangle", "PolyFillArc", "PutImage", "GetImage", "PolyText8", "PolyText16", "ImageText8",
    "ImageText16", "CreateColormap", "FreeColormap", "CopyColormapAndFree", "InstallColormap",
    "UninstallColormap", "ListInstalledColormaps", "AllocColor", "AllocNamedColor", "AllocColorCells",
    "AllocColorPlanes", "FreeColors", "StoreColors", "StoreNamedColor", "QueryColors", "LookupColor",
    "CreateCursor", "CreateGlyphCursor", "FreeCursor", "RecolorCursor", "QueryBestSize", "QueryExtension",
    "ListExtensions", "ChangeKeyboardMapping", "GetKeyboardMapping", "ChangeKeyboardControl",
    "GetKeyboardControl", "Bell", "ChangePointerControl", "GetPointerControl", "SetScreenSaver",
    "GetScreenSaver", "ChangeHosts", "ListHosts", "SetAccessControl", "SetCloseDownMode", "KillClient",
    "RotateProperties", "ForceScreenSaver", "SetPointerMapping", "GetPointerMapping", "SetModifierMapping",
    "GetModifierMapping"};
static_assert(sizeof core_names / sizeof *core_names == X_GetModifierMapping + 1);

}  // namespace

void watch_requests(Display* dpy, RequestStream* stream) {
    watched = stream;
    at = Position{};
    XExtCodes* codes = XAddExtension(dpy);
    XESetBeforeFlush(dpy, codes->extension, take_bytes);
}

std::uint64_t stream_digest(const std::vector<unsigned char>& bytes) {
    std::uint64_t digest = 1469598103934665603ULL;
    for (unsigned char byte : bytes) {
        digest ^= byte;
        digest *= 1099511628211ULL;
    }
    return digest;
}

std::vector<RequestSpan> split_requests(const std::vector<unsigned char>& bytes) {
    std::vector<RequestSpan> spans;
    const long size = static_cast<long>(bytes.size());
    auto byte = [&](long i) { return i < size ? static_cast<long>(bytes[static_cast<size_t>(i)]) : 0L; };
    for (long offset = 0; offset < size;) {
        long length = 4 * (byte(offset + 2) | byte(offset + 3) << 8);
        if (length == 0)
            length = 4 * (byte(offset + 4) | byte(offset + 5) << 8 | byte(offset + 6) << 16 | byte(offset + 7) << 24);
        // A length shorter than its own header cannot be followed: the rest
        // is taken as one request, as is a last one cut short.
        if (length < 4 || length > size - offset) length = size - offset;
        spans.push_back({offset, length});
        offset += length;
    }
    return spans;
}

std::string request_name(const unsigned char* request, long length) {
    if (length < 1) return "nothing";
    const unsigned opcode = request[0];
    if (opcode >= 128)
        return "extension " + std::to_string(opcode) + (length > 1 ? ", minor " + std::to_string(request[1]) : "");
    const char* name = opcode <= X_GetModifierMapping ? core_names[opcode] : nullptr;
    if (opcode == X_NoOperation) name = "NoOperation";
    return std::string(name ? name : "core request") + " (" + std::to_string(opcode) + ")";
}
