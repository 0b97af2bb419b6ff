/*
 * Reads a whole asset file into memory and walks its structure until the first damage, answering
 * with a message or an empty string. The font check goes through the table directory and sums the
 * bytes of each table itself; the Ogg check hands the bytes to libogg, which verifies each page's
 * checksum. A read error is passed on as the answer. No state is kept between calls.
 */
#include "engine/asset_integrity.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "engine/file_read.h"

#if TILETRIO_LIBOGG
#include <ogg/ogg.h>
#endif

namespace engine {
namespace {

// The largest font or track shipped is a few megabytes.
constexpr size_t kMaxCheckedBytes = 64u << 20;

// Neither this nor Be16 tests the size of b, so the caller first proves that the bytes are there.
uint32_t Be32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint16_t Be16(const std::string& b, size_t at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }

}  // namespace

std::string CheckFontFile(const std::string& file) {
    std::string b;
    if (FileReadResult read = ReadRegularFile(file, kMaxCheckedBytes, b); !read.Ok()) return read.error;
    if (b.size() < 12) return "too short for a font";
    if (b.compare(0, 4, "ttcf") == 0) return {};
    const uint32_t version = Be32(b, 0);
    if (version != 0x00010000u && b.compare(0, 4, "OTTO") != 0 && b.compare(0, 4, "true") != 0)
        return "not a TrueType or OpenType font";
    const size_t tables = Be16(b, 4);
    // The directory is a 12-byte header and 16 bytes a table: 10 tables need 172 bytes. Passing
    // this lets the loop read each record unchecked.
    if (12 + 16 * tables > b.size()) return "its table directory runs past the end of the file";
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = 12 + 16 * i;
        std::string tag = b.substr(rec, 4);
        for (char& ch : tag)
            if (ch < 0x20 || ch > 0x7e) ch = '?';
        const uint32_t expected = Be32(b, rec + 4), offset = Be32(b, rec + 8), length = Be32(b, rec + 12);
        // Added in 64 bits, because an offset near 4 GiB plus a length could wrap in 32 bits and
        // pass as small.
        if (uint64_t(offset) + length > b.size()) return fmt::format("its '{}' table runs past the end of the file", tag);
        // The sum of the table's big-endian words, its last word padded with zeros; the head
        // table's checksum leaves out its own whole-file adjustment (bytes 8 to 11).
        uint32_t sum = 0;
        for (size_t at = 0; at < length; at += 4) {
            uint32_t word = 0;
            // A table of 6 bytes gives two words, the second made of bytes 4 and 5 and two zeros.
            for (size_t k = 0; k < 4; ++k)
                word = (word << 8) | (at + k < length ? uint8_t(b[offset + at + k]) : 0u);
            if (tag == "head" && at == 8) word = 0;
            sum += word;
        }
        if (sum != expected) return fmt::format("its '{}' table does not match its checksum", tag);
    }
    return {};
}

std::string CheckOggFile(const std::string& file) {
#if TILETRIO_LIBOGG
    std::string b;
    if (FileReadResult read = ReadRegularFile(file, kMaxCheckedBytes, b); !read.Ok()) return read.error;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(b.size()));
    std::string error;
    if (!buffer) {
        error = "too large to check";
    } else {
        std::memcpy(buffer, b.data(), b.size());
        ogg_sync_wrote(&sync, long(b.size()));
        ogg_page page;
        int pages = 0;
        bool ended = false;
        for (;;) {
            const int got = ogg_sync_pageout(&sync, &page);
            if (got == 0) break;
            if (got < 0) {
                error = fmt::format("bytes after page {} are no Ogg page (a checksum or a header is wrong)", pages);
                break;
            }
            ++pages;
            // Overwritten by each page, so after the loop it tells about the last one only.
            ended = ogg_page_eos(&page) != 0;
        }
        // The order matters: no page at all comes first, then bytes left over that make no whole
        // page, then whole pages without an end mark.
        if (error.empty() && pages == 0) error = "no Ogg page in it";
        else if (error.empty() && sync.fill > sync.returned) error = fmt::format("it stops inside page {}", pages + 1);
        else if (error.empty() && !ended) error = fmt::format("it stops after page {}, before the stream's end", pages);
    }
    ogg_sync_clear(&sync);
    return error;
#else
    (void)file;
    return {};
#endif
}

}  // namespace engine
