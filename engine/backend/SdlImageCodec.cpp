#include "engine/SdlImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

namespace engine {

namespace {

unsigned be16(const std::string& b, size_t at) {
    return unsigned(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}

unsigned long be32(const std::string& b, size_t at) { return (unsigned long)be16(b, at) << 16 | be16(b, at + 2); }

// The format and the size the file's header declares. A file of a few kilobytes can
// declare a picture of gigabytes: the decoder would allocate all of it, and past 2^31
// bytes its row arithmetic overflows and writes outside the picture. So the size is
// read first, from the header alone.
bool declaredSize(const std::string& b, const char*& format, unsigned long& w, unsigned long& h, std::string& why) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (b.size() >= 8 && b.compare(0, 8, kPng, 8) == 0) {
        format = "PNG";
        if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) {
            why = "PNG without its header chunk";
            return false;
        }
        w = be32(b, 16);
        h = be32(b, 20);
        return true;
    }
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
        format = "JPG";
        // Segments up to the first frame header (SOF0-SOF15 but DHT, JPG and DAC).
        size_t i = 2;
        while (i + 4 <= b.size()) {
            if (static_cast<unsigned char>(b[i]) != 0xFF) break;
            const unsigned marker = static_cast<unsigned char>(b[i + 1]);
            if (marker == 0xFF) {   // fill byte
                ++i;
                continue;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {   // no length
                i += 2;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA) break;   // end, or scan data before any frame
            const unsigned length = be16(b, i + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (length < 7 || i + 9 > b.size()) break;
                h = be16(b, i + 5);
                w = be16(b, i + 7);
                return true;
            }
            if (length < 2) break;
            i += 2 + length;
        }
        why = "JPEG without a frame header";
        return false;
    }
    why = "not a PNG or JPEG image";
    return false;
}

}  // namespace

void initImageCodec() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

namespace {

// The format and the size the header declares, refused when it is nothing we draw.
bool acceptedSize(const std::string& bytes, const char*& format, unsigned long& width, unsigned long& height,
                  std::string& why) {
    if (bytes.empty()) {
        why = "empty file";
        return false;
    }
    if (!declaredSize(bytes, format, width, height, why)) return false;
    if (width == 0 || height == 0 || width > (unsigned long)kMaxImageSide || height > (unsigned long)kMaxImageSide ||
        (long long)width * (long long)height > kMaxImagePixels) {
        why = "declares a picture of " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, more than is ever drawn";
        return false;
    }
    return true;
}

}  // namespace

bool SdlImageDecoder::readSize(const std::string& bytes, int& width, int& height, std::string& why) const {
    const char* format = nullptr;
    unsigned long w = 0, h = 0;
    if (!acceptedSize(bytes, format, w, h, why)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool SdlImageDecoder::decode(const std::string& bytes, Image& out, std::string& why) const {
    out = Image();
    const char* format = nullptr;
    unsigned long width = 0, height = 0;
    if (!acceptedSize(bytes, format, width, height, why)) return false;
    if (bytes.size() > size_t(INT_MAX)) {
        why = "file too large";
        return false;
    }
    initImageCodec();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    // The decoder of the format checked above and no other: SDL_image's general loader
    // sniffs every format it knows, so a file with a JPEG header and "<svg" inside went
    // to the vector-art parser (which leaked).
    SDL_Surface* loaded = std::strcmp(format, "PNG") == 0 ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) {
        why = IMG_GetError();
        return false;
    }
    if (loaded->w <= 0 || loaded->h <= 0 || (unsigned long)loaded->w != width || (unsigned long)loaded->h != height) {
        why = "decoded as " + std::to_string(loaded->w) + " x " + std::to_string(loaded->h) + ", not the " +
              std::to_string(width) + " x " + std::to_string(height) + " its header declares";
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        why = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[size_t(y) * out.width * 4], src + size_t(y) * rgba->pitch, size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void SdlImageDecoder::releaseThreadState() const { SDL_TLSCleanup(); }

namespace {

// Written whole under a temporary name of its own beside the target, then renamed over
// it: a failure (a full disk) leaves what was there untouched. Only a regular file is
// replaced; a FIFO, a device, a folder or a link there is refused, and nothing is opened
// that could block.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& why) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(n < 0 ? errno : EIO);
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool encodePng(const Image& image, const std::string& path, std::string& why) {
    if (!image.valid()) {
        why = "no picture";
        return false;
    }
    initImageCodec();
    // SDL only reads the pixels here, the const_cast does not write through.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        why = SDL_GetError();
        return false;
    }
    // Encoded in memory first, then written with every write and the close checked: SDL's
    // file stream buffers and does not report a full disk, which left 0-byte pictures.
    std::string png;
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) {
        SDL_FreeSurface(surface);
        why = SDL_GetError();
        return false;
    }
    sink->hidden.unknown.data1 = &png;
    sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    int rc = IMG_SavePNG_RW(surface, sink, 0);
    SDL_FreeRW(sink);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        why = IMG_GetError();
        return false;
    }
    return writeWholeFile(path, png, why);
}

}  // namespace engine
