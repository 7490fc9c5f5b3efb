// SPDX-License-Identifier: Zlib
// OspImageHeader.cpp: declared image sizes from the headers of the four
// kinds the decoder is given. Only the fields that give the size are read,
// and for a GIF its LZW data too (SDL_image's GIF decoder trusts it);
// everything else is the decoder's to check.
#include "platform/OspImageHeader.h"
#include "platform/OspIoFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Osp {
namespace Media {
namespace detail {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Big32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
unsigned Big16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned Little16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
std::int32_t Little32(const unsigned char* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// JPEG: the size is in the first start-of-frame segment, after any number of
// other segments, each skipped by its length.
bool JpegSize(std::FILE* f, long long& width, long long& height) {
    if (std::fseek(f, 2, SEEK_SET) != 0) return false;
    for (;;) {
        int c = std::fgetc(f);
        if (c != 0xFF) return false;
        while (c == 0xFF) c = std::fgetc(f);  // fill bytes
        if (c == EOF) return false;
        if (c == 0xD8 || c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // no length
        unsigned char len[2];
        if (std::fread(len, 1, 2, f) != 2 || Big16(len) < 2) return false;
        const bool startOfFrame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (startOfFrame) {
            unsigned char sof[5];
            if (std::fread(sof, 1, 5, f) != 5) return false;
            height = Big16(sof + 1);
            width = Big16(sof + 3);
            return true;
        }
        if (std::fseek(f, long(Big16(len)) - 2, SEEK_CUR) != 0) return false;
    }
}

// Skips a GIF's data sub-blocks: each a length byte and that many bytes, up
// to a zero length.
bool SkipSubBlocks(std::FILE* f) {
    for (;;) {
        const int length = std::fgetc(f);
        if (length == EOF) return false;
        if (length == 0) return true;
        if (std::fseek(f, length, SEEK_CUR) != 0) return false;
    }
}

// A frame's LZW codes, least significant bit first, from its data
// sub-blocks. A code may take bits from at most one sub-block beyond the
// bits already in hand: a decoder that keeps only the last two bytes of a
// sub-block when it reads the next reads stale bits for a code spread over
// three (only a one-byte sub-block in the middle makes one, which no encoder
// writes).
class GifCodes {
public:
    explicit GifCodes(std::FILE* f) : m_file(f) {}
    // The next code of width bits; false when the sub-blocks end first.
    bool Next(int width, unsigned& code) {
        bool loaded = false;
        while (m_count < width) {
            if (m_left == 0) {
                const int length = std::fgetc(m_file);
                if (length == EOF || length == 0 || loaded) return false;
                m_left = length;
                loaded = true;
            }
            const int byte = std::fgetc(m_file);
            if (byte == EOF) return false;
            --m_left;
            m_bits |= std::uint32_t(byte) << m_count;
            m_count += 8;
        }
        code = m_bits & ((1u << width) - 1);
        m_bits >>= width;
        m_count -= width;
        return true;
    }
    // Past the sub-blocks after the end code (a decoder skips them too).
    bool Finish() { return std::fseek(m_file, m_left, SEEK_CUR) == 0 && SkipSubBlocks(m_file); }

private:
    std::FILE* m_file;
    std::uint32_t m_bits = 0;
    int m_count = 0;  // bits in hand
    int m_left = 0;   // bytes left in the current sub-block
};

// Walks a frame's LZW stream as a decoder would, keeping only each table
// entry's length (a fixed table, whatever the file says): a decoder handed
// a code past its table follows links that are not there, and one file did
// that into a wild free. Refused: a minimum code size outside 2 .. 8; a code
// neither in the table nor the next one to be added (once the table is
// full, 12-bit codes can name nothing past it); after a clear (or at
// the start, after an optional clear) anything but a single pixel, which is
// all a decoder accepts there; more pixels than width x height; a stream
// without its end code.
bool GifFrameData(std::FILE* f, long long pixels) {
    constexpr unsigned kTableSize = 4096;  // 12-bit codes
    const int minSize = std::fgetc(f);
    if (minSize < 2 || minSize > 8) return false;
    const unsigned clear = 1u << minSize, end = clear + 1;
    std::uint16_t length[kTableSize];  // each entry's string, in pixels
    for (unsigned root = 0; root < clear; ++root) length[root] = 1;
    GifCodes codes(f);
    int width = minSize + 1;
    unsigned next = end + 1, previous = 0;
    bool havePrevious = false;
    long long decoded = 0;
    for (bool start = true;; start = false) {
        unsigned code;
        if (!codes.Next(width, code)) return false;
        if (havePrevious && code == clear) {
            width = minSize + 1;
            next = end + 1;
            havePrevious = false;
            continue;
        }
        if (havePrevious && code == end) return codes.Finish();
        if (!havePrevious && code == clear && start) continue;
        if (!havePrevious ? code >= clear : code > next) return false;
        decoded += code == next ? length[previous] + 1 : length[code];
        if (decoded > pixels) return false;
        if (havePrevious && next < kTableSize) {
            length[next] = std::uint16_t(length[previous] + 1);
            if (++next == 1u << width && width < 12) ++width;
        }
        previous = code;
        havePrevious = true;
    }
}

// The decoder allocates each frame from its image descriptor, not from the
// logical screen: every descriptor's size (and its reach from the screen's
// corner) must be within the limits; the largest is reported. Only a file
// laid out as the format says passes: a decoder that meets a stray byte
// between blocks, or a frame whose data it cannot read, looks further on for
// another descriptor, which a walk that stopped there would not have seen.
// A frame whose pixel data is refused is given in badFrame (from 1).
bool GifFramesSize(std::FILE* f, unsigned char packed, long long& width, long long& height, int& badFrame) {
    if (std::fseek(f, 13, SEEK_SET) != 0) return false;
    if (packed & 0x80 && std::fseek(f, 3L << ((packed & 7) + 1), SEEK_CUR) != 0) return false;
    int frames = 0;
    for (;;) {
        const int block = std::fgetc(f);
        if (block == 0x3B) return frames > 0;  // the trailer
        if (block == 0x21) {                 // an extension: its label, then sub-blocks
            if (std::fgetc(f) == EOF || !SkipSubBlocks(f)) return false;
            continue;
        }
        if (block != 0x2C) return false;
        unsigned char d[9];
        if (std::fread(d, 1, 9, f) != 9) return false;
        const long long right = Little16(d) + (long long)Little16(d + 4);
        const long long bottom = Little16(d + 2) + (long long)Little16(d + 6);
        const long long w = Little16(d + 4), h = Little16(d + 6);
        if (w == 0 || h == 0) return width = height = 0, true;
        if (right > width) width = right;
        if (bottom > height) height = bottom;
        if (w * h > width * height) width = w, height = h;
        ++frames;
        if (width > kMaxImageSide || height > kMaxImageSide) return true;
        if (d[8] & 0x80 && std::fseek(f, 3L << ((d[8] & 7) + 1), SEEK_CUR) != 0) return false;
        if (!GifFrameData(f, w * h)) return badFrame = frames, false;
    }
}

}  // namespace

bool CheckImageHeader(const std::string& hostPath, std::string& reason, ImageShape* shape) {
    File f(Osp::Io::OpenRegularFileN(hostPath, reason));
    if (!f) return false;
    return CheckImageStream(f.get(), reason, shape);
}

bool CheckImageStream(std::FILE* file, std::string& reason, ImageShape* shape) {
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    unsigned char head[26] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    long long width = -1, height = -1;
    bool known = true;
    const bool png = got >= 8 && std::memcmp(head, kPng, 8) == 0;
    if (png) {
        // The first chunk must be IHDR: length 13, then width and height.
        if (got >= 24 && Big32(head + 8) == 13 && std::memcmp(head + 12, "IHDR", 4) == 0) {
            width = Big32(head + 16);
            height = Big32(head + 20);
        }
    } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        if (!JpegSize(file, width, height)) width = height = -1;
    } else if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (got >= 26) {
            width = Little32(head + 18);
            height = Little32(head + 22);
            if (height < 0) height = -height;  // rows top down
        }
    } else if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        if (got >= 11) {
            width = Little16(head + 6);
            height = Little16(head + 8);
            // A screen past the limits is refused as it is; within them, the frames decide.
            const bool screenFits = width <= kMaxImageSide && height <= kMaxImageSide;
            int badFrame = 0;
            if (width > 0 && height > 0 && screenFits && !GifFramesSize(file, head[10], width, height, badFrame)) {
                if (badFrame > 0) {
                    reason = "the pixel data of GIF frame " + std::to_string(badFrame) + " is broken";
                    return false;
                }
                width = height = -1;
            }
        }
    } else {
        known = false;
    }
    if (!known) {
        reason = got == 0 ? "the file is empty" : "not a PNG, JPEG, BMP or GIF image";
        return false;
    }
    if (width < 0 || height < 0) {
        reason = "the image's header is cut short or broken";
        return false;
    }
    if (width == 0 || height == 0) {
        reason = "the image declares no pixels";
        return false;
    }
    if (width > kMaxImageSide || height > kMaxImageSide || width * height * 4 > kMaxDecodedBytes) {
        reason = "the image declares " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than the " + std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide) +
                 " allowed";
        return false;
    }
    if (shape) *shape = ImageShape{width, height, png};
    return true;
}

}  // namespace detail
}  // namespace Media
}  // namespace Osp
