// Writes the game's levels: assets/NewLevel/Level1.tmj .. Level1000.tmj, the tileset picture
// assets/NewLevel/tiles.png, and the curve docs/level_curve.csv and docs/level_curve.md.
// Usage: level_gen [--root DIR]   (DIR is the source tree; by default the one this was built from)
// Every level is checked before anything is written; a level that breaks a rule stops the run.
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level_gen/level_generator.h"
#include "rules/level_validate.h"

namespace {

// Works bit by bit on the reflected polynomial: the mask 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so the XOR needs no branch. The inversions on entry and exit
// cancel between calls, so an earlier result passed as crc continues the sum over more data.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, the order PNG uses for its integers and zlib for its checksum.
void PutBE32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// The length counts the body alone, while the CRC covers type and body; that is why the two are
// joined before the sum. type must hold at least four characters.
void Chunk(std::string& png, const char* type, const std::string& body) {
    PutBE32(png, uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    png += typed;
    PutBE32(png, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

// An RGBA picture as PNG, its pixels in stored (uncompressed) deflate blocks: small code, same bytes every run.
std::string EncodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * size_t(w) * 4]), size_t(w) * 4);
    }
    std::string z = "\x78\x01";
    // A stored block's length has 16 bits, so the data is split every 65535 bytes. The 512 x 64
    // tileset gives 131136 raw bytes: blocks of 65535, 65535 and 66. The pos == 0 test lets empty
    // input still produce its one final block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(char(n & 0xFF));
        z.push_back(char(n >> 8));
        // The format repeats the length as its one's complement, low byte first like the length
        // itself.
        z.push_back(char(~n & 0xFF));
        z.push_back(char((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
        if (last) break;
    }
    // Adler-32 of the uncompressed bytes, filter bytes included. b must add the already updated a,
    // and the bytes are read as unsigned because plain char may be signed.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    PutBE32(ihdr, uint32_t(w));
    PutBE32(ihdr, uint32_t(h));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

// One square per floor colour, with a dark rim so neighbouring cells stay apart in the editor.
std::string TilesetPng() {
    static constexpr std::array<uint32_t, LEVEL_TILESET_COLUMNS> kColours{0x4E9A06, 0x3465A4, 0xC4A000, 0xCE5C00,
                                                                          0x75507B, 0x06989A, 0xCC0000, 0x8F5902};
    const int t = LEVEL_MAP_TILE_PX, w = t * LEVEL_TILESET_COLUMNS, h = t;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = kColours[size_t(x / t)];
            const int lx = x % t;
            // Only x is reduced to its cell, since the picture is a single row of cells and y
            // already lies within one.
            const bool rim = lx < 3 || lx >= t - 3 || y < 3 || y >= t - 3;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int k = 0; k < 3; ++k) {
                // Shifts of 16, 8 and 0 pick red, green and blue: 0xCE5C00 gives 206, 92, 0, and
                // 103, 46, 0 on the rim.
                const int v = int((c >> (16 - 8 * k)) & 0xFF);
                p[k] = uint8_t(rim ? v / 2 : v);
            }
            p[3] = 255;
        }
    return EncodePng(w, h, px);
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing before the test flushes the buffer, so a late write error is caught as well as a
    // failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "level_gen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path root = std::filesystem::path(TILETRIO_ASSET_DIR).parent_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --root without a directory falls through to the usage message and exit code
        // 2.
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::fprintf(stderr, "usage: level_gen [--root DIR]\n");
            return 2;
        }
    }
    const LevelCurveParams params;
    std::vector<std::string> maps;
    std::vector<LevelCurveRow> rows;
    int broken = 0;
    for (int level = 1; level <= params.levelCount; ++level) {
        const LevelAsset asset = GenerateLevel(level, params);
        // Problems are counted and the loop goes on, so one run reports those of all levels before
        // giving up.
        for (const std::string& problem : ValidateLevel(asset, level)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            ++broken;
        }
        maps.push_back(WriteLevelMap(asset));
        rows.push_back(DescribeLevel(asset, level, params));
    }
    if (broken) {
        std::fprintf(stderr, "level_gen: %d problems; nothing written\n", broken);
        return 1;
    }
    // With an error code these calls don't throw; a directory that can't be made shows up as a
    // failed WriteFile below.
    std::error_code ec;
    std::filesystem::create_directories(root / "assets" / "NewLevel", ec);
    std::filesystem::create_directories(root / "docs", ec);
    // &= doesn't short-circuit, so after a failure the remaining files are still written and the
    // exit code is 1.
    bool ok = true;
    for (int level = 1; level <= params.levelCount; ++level)
        ok &= WriteFile(LevelFilePath(root / "assets", level), maps[size_t(level - 1)]);
    ok &= WriteFile(root / "assets" / "NewLevel" / LEVEL_TILESET_IMAGE, TilesetPng());
    ok &= WriteFile(root / "docs" / "level_curve.csv", WriteLevelCurveCsv(rows));
    ok &= WriteFile(root / "docs" / "level_curve.md", WriteLevelCurveMarkdown(rows, params));
    if (!ok) return 1;
    std::printf("level_gen: wrote %d levels to %s\n", params.levelCount, (root / "assets" / "NewLevel").string().c_str());
    return 0;
}
