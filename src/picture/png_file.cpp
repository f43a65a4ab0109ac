#include "picture/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// libpng reports its errors by a long jump; its warnings say nothing the
// user could act on.
void on_png_error(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void on_png_warning(png_structp, png_const_charp) {}

bool write_rows(FILE* file, const PixelBuffer& frame) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
        const std::uint32_t* pixels = frame.row(y);
        for (int x = 0; x < frame.width; ++x) {
            row[3 * std::size_t(x)] = static_cast<png_byte>(pixels[x] >> 16);
            row[3 * std::size_t(x) + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[3 * std::size_t(x) + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// A name of its own beside the file's place, with the mode a file made
// there would have.
static int open_beside(std::string& temporary) {
    int fd = mkstemp(temporary.data());
    if (fd < 0) return -1;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

std::string write_png(const std::string& path, const PixelBuffer& frame) {
    std::string temporary = path + ".XXXXXX";
    int fd = open_beside(temporary);
    if (fd < 0) return std::strerror(errno);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
        unlink(temporary.c_str());
        return std::strerror(error);
    }
    errno = 0;
    // Written through to the disk before it takes the name: a crash leaves
    // the old file or the new one, never half of it.
    bool written = write_rows(file, frame) && std::fflush(file) == 0 && fsync(fd) == 0;
    int error = written ? 0 : (errno ? errno : EIO);
    if (std::fclose(file) != 0 && written) written = false, error = errno;
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) written = false, error = errno;
    if (written) return "";
    unlink(temporary.c_str());
    return std::strerror(error);
}
