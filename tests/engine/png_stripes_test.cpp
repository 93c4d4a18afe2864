// Striped PNGs: what the encoder writes reads back, by the striped decoder on any number of
// threads and by libpng, as the pixels it was given; a file that lies anywhere is refused by the
// striped decoder, and the file decode then gives libpng's pixels wherever libpng reads it.
#include "engine/detail/png_stripes.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/detail/image_scale.h"
#include "engine/sdl/libpng_decode.h"
#include "engine/sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using engine::ImageData;

enum class Content { Random, Flat, Gradient };

// The generator is seeded from the size and used without a distribution, so a given size and
// content yield the same pixels on any platform.
ImageData makeImage(int w, int h, Content content) {
  ImageData im;
  im.width = w;
  im.height = h;
  im.rgba.resize(size_t(w) * h * 4);
  std::mt19937 random(uint32_t(w * 7919 + h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        uint8_t& v = im.rgba[(size_t(y) * w + x) * 4 + c];
        switch (content) {
          case Content::Random: v = uint8_t(random()); break;
          // The four channels get 40, 90, 140 and 190, so swapped channels would show even in a
          // flat image.
          case Content::Flat: v = uint8_t(40 + 50 * c); break;
          case Content::Gradient:  // smooth both ways, so Up, Average and Paeth win rows
            // The sum wraps at 256: x = 100, y = 0 in channel 3 gives 400, stored as 144.
            v = uint8_t(x * (c + 1) + y * (3 - c) + (x * y) / 7);
            break;
        }
      }
  return im;
}

// --- Writing PNG files by hand, for the lies the encoder never tells.

void appendBe32(std::string& out, uint32_t v) {
  // Highest byte first, as PNG stores its numbers: 0x7000 becomes 00 00 70 00.
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift);
}

uint32_t be32(const std::string& s, size_t at) {
  // Each byte passes through uint8_t because char may be signed: 0x89 would otherwise widen to
  // 0xFFFFFF89 and overwrite the higher bits. The caller must make sure that four bytes are there.
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint32_t(uint8_t(s[at + 3]));
}

// Length and CRC are left out on purpose of editing: fileOf works them out again, so an edited
// chunk is still well framed.
struct Chunk {
  std::string type, data;
};

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

std::vector<Chunk> chunksOf(const std::string& file) {
  std::vector<Chunk> chunks;
  // Starts behind the 8-byte signature. A chunk takes 12 bytes besides its data (length, type,
  // CRC), so after a 13-byte IHDR the next one starts at 8 + 25 = 33. The stored CRC is skipped,
  // not checked.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = be32(file, at);
    chunks.push_back({file.substr(at + 4, 4), file.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

// The chunks written out with correct lengths and CRCs.
std::string fileOf(const std::vector<Chunk>& chunks) {
  std::string file = kSignature;
  for (const Chunk& c : chunks) {
    appendBe32(file, uint32_t(c.data.size()));
    file += c.type + c.data;
    // The CRC covers the type and the data but not the length.
    const std::string both = c.type + c.data;
    appendBe32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(both.data()), uInt(both.size()))));
  }
  return file;
}

// Gives the first chunk of that type, or null. The pointer goes into the vector, so inserting or
// erasing chunks makes it invalid; copy the data first.
Chunk* find(std::vector<Chunk>& chunks, const std::string& type) {
  for (Chunk& c : chunks)
    if (c.type == type) return &c;
  return nullptr;
}

void setBe32(std::string& s, size_t at, uint32_t v) {
  std::string bytes;
  appendBe32(bytes, v);
  s.replace(at, 4, bytes);
}

// A striped file made from rows already filtered (filter byte first), each stripe deflated on
// its own, so that any filter byte can be put anywhere.
struct HandMade {
  // The height is not stored, since it is the number of rows.
  uint32_t width = 0;
  // Each row must hold 1 + width * 4 bytes; for a width of 5 that is 21.
  std::vector<std::string> rows;
  // Ascending and starting at 0; a stripe runs up to the next entry and the last one to the end of
  // the rows. Six rows with {0, 3} make two stripes of three.
  std::vector<uint32_t> firstRows;
  bool firstStripeEndsTheStream = false;  // its last block is marked final
  bool referBackAcrossStripes = false;    // stripe 1 may copy from stripe 0
};

// Window bits of -15 ask for bare deflate data without header or checksum, so that several results
// can be joined into one zlib stream. Z_FULL_FLUSH ends on a whole byte and leaves the stream open
// for the next stripe; Z_FINISH marks the last block as final.
std::string deflateRaw(const std::string& bytes, const std::string& dictionary, int flush) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  if (!dictionary.empty())
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()));
  // deflateBound reckons with Z_FINISH; the extra 64 bytes leave room for the empty block that a
  // flush adds. All output has to fit, as deflate is called once.
  std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  // A flush returns Z_OK and a finish Z_STREAM_END, so the check just rules out a misused stream.
  EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string handMade(const HandMade& h) {
  std::string header;
  appendBe32(header, h.width);
  appendBe32(header, uint32_t(h.rows.size()));
  // The rest of IHDR: 8 bits a channel, colour type 6 (RGBA), then compression, filter and
  // interlace 0. The length is given because the zero bytes would end a plain literal.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  // The data opens with the 2-byte zlib header for a 32K window, which is why the first stripe's
  // offset is 2.
  std::string data = "\x78\xda", table, all;
  appendBe32(table, uint32_t(h.firstRows.size()));
  std::string previous;
  for (size_t s = 0; s < h.firstRows.size(); ++s) {
    const bool last = s + 1 == h.firstRows.size();
    std::string stripe;
    for (uint32_t y = h.firstRows[s]; y < (last ? h.rows.size() : h.firstRows[s + 1]); ++y) stripe += h.rows[y];
    appendBe32(table, h.firstRows[s]);
    // Offsets count within the joined image data, zlib header included, and are taken before the
    // stripe is appended.
    appendBe32(table, uint32_t(data.size()));
    const bool ends = last || (s == 0 && h.firstStripeEndsTheStream);
    // With the previous stripe as dictionary, stripe 1 may copy from bytes that stand right before
    // it in the stream. A reader going from the start has them; one that begins at stripe 1 does
    // not.
    data += deflateRaw(stripe, s == 1 && h.referBackAcrossStripes ? previous : "", ends ? Z_FINISH : Z_FULL_FLUSH);
    all += stripe;
    previous = stripe;
  }
  // The zlib stream ends with the Adler-32 of the uncompressed bytes, filter bytes included, over
  // all stripes together.
  appendBe32(data,
             uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(all.data()), uInt(all.size()))));
  return fileOf({{"IHDR", header}, {"nfST", table}, {"IDAT", data}, {"IEND", ""}});
}

// Rows of random filtered bytes with the given filter bytes.
std::vector<std::string> filteredRows(uint32_t width, const std::vector<uint8_t>& filters) {
  // The fixed seed makes rows of equal width and count differ in nothing but their filter bytes.
  std::mt19937 random(7);
  std::vector<std::string> rows;
  for (uint8_t f : filters) {
    std::string row(1 + width * 4, '\0');
    row[0] = char(f);
    for (size_t i = 1; i < row.size(); ++i) row[i] = char(random());
    rows.push_back(row);
  }
  return rows;
}

// Two missing images count as the same, so a test that needs an image has to assert one of them
// first.
bool same(const std::optional<ImageData>& a, const std::optional<ImageData>& b) {
  if (!a || !b) return !a && !b;
  return a->width == b->width && a->height == b->height && a->rgba == b->rgba;
}

// A file decoded the way the game's texture cache has the SDL backend decode it.
std::optional<ImageData> decodeFile(const std::string& path, float scale = 1) {
  // Created on the first call and kept for all later ones. If creation fails, the error is
  // reported once and each call then returns no image.
  static const std::unique_ptr<engine::SdlBackend> backend = [] {
    std::string error;
    auto created = engine::SdlBackend::create(engine::BackendOptions{}, &error);
    EXPECT_TRUE(created) << error;
    return created;
  }();
  if (!backend) return std::nullopt;
  return scale < 1 ? backend->decodeFileAtScale(path, scale) : backend->decodeFile(path);
}

class PngFile {
 public:
  explicit PngFile(const std::string& bytes) {
    // The process id keeps test programs running side by side apart, and the counter keeps files
    // within one process apart.
    path_ = fs::temp_directory_path() /
            ("nf-stripes-" + std::to_string(::getpid()) + "-" + std::to_string(next_++) + ".png");
    // The unnamed stream is closed at the end of this statement, so the file is fully written
    // before anyone asks for its path.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~PngFile() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  static inline int next_ = 0;
  fs::path path_;
};

TEST(StripedPng, DecodesToThePixelsItWasGivenAsLibpngDoes) {
  struct Case {
    const char* what;
    // The number of stripes is what the encoder is asked for and may exceed the rows, as with 3
    // rows and 8 stripes.
    int width, height, stripes, threads;
    Content content;
    int level = 9;
  };
  const std::vector<Case> cases = {
      {"one pixel", 1, 1, 8, 4, Content::Random},
      {"one column", 1, 40, 4, 4, Content::Gradient},
      {"odd width, one stripe", 37, 29, 1, 1, Content::Random},
      {"odd width, one thread for many stripes", 37, 29, 6, 1, Content::Gradient},
      {"fewer rows than stripes", 13, 3, 8, 4, Content::Random},
      {"a stripe per row", 9, 64, 64, 4, Content::Gradient},
      {"more threads than stripes", 64, 48, 3, 4, Content::Gradient},
      {"flat", 120, 90, 8, 4, Content::Flat},
      {"stored, not compressed", 40, 30, 4, 4, Content::Random, 0},
      {"wide random", 301, 67, 8, 4, Content::Random},
      {"wide gradient", 513, 131, 8, 2, Content::Gradient, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImageData source = makeImage(c.width, c.height, c.content);
    const std::string file = engine::encodeStripedPng(source, c.stripes, c.level);
    ASSERT_FALSE(file.empty());
    const std::optional<ImageData> libpng = engine::sdl::decodePngWithLibpng(file);
    // Checked first and fatally: once libpng agrees with the source, a mismatch in the next line
    // points to the striped decoder and not to the encoder.
    ASSERT_TRUE(same(libpng, source)) << "libpng reads other pixels";
    EXPECT_TRUE(same(engine::decodeStripedPng(file, c.threads), source));
  }
}

TEST(StripedPng, EveryFilterUnfiltersAsLibpngDoes) {
  // Random filtered bytes under each filter, stripes of 3 rows: the image is whatever libpng
  // makes of them, and a wrong unfilter of any kind shows as a different pixel.
  const std::vector<uint8_t> filters = {0, 4, 3, 1, 2, 4, 0, 3, 2, 1, 4, 2};
  // A width of 1 leaves no left neighbour, so Sub, Average and Paeth meet their edge case in the
  // whole row.
  for (uint32_t width : {1u, 2u, 33u}) {
    SCOPED_TRACE(width);
    // The stripes open at rows 0, 3, 6 and 9, whose filters are 0, 1, 0 and 1. None and Sub need
    // no row above; the filters that do are kept to rows inside a stripe.
    const std::string file = handMade({width, filteredRows(width, filters), {0, 3, 6, 9}});
    const std::optional<ImageData> libpng = engine::sdl::decodePngWithLibpng(file);
    ASSERT_TRUE(libpng);
    for (int threads : {1, 4}) EXPECT_TRUE(same(engine::decodeStripedPng(file, threads), libpng));
  }
}

TEST(StripedPng, ImageDataInManyChunksDecodesTheSame) {
  const ImageData source = makeImage(50, 40, Content::Random);
  std::vector<Chunk> chunks = chunksOf(engine::encodeStripedPng(source, 5, 6));
  // A copy, because the erase below destroys the chunk it comes from.
  const std::string data = find(chunks, "IDAT")->data;
  chunks.erase(chunks.begin() + 2);  // the one IDAT, before IEND
  std::vector<Chunk> pieces;
  // Pieces of 7 bytes cut through stripes without regard to where they start. The table stays
  // valid, since its offsets count in the joined data and not in chunks.
  for (size_t at = 0; at < data.size(); at += 7) pieces.push_back({"IDAT", data.substr(at, 7)});
  pieces.push_back({"IDAT", ""});  // an empty one is allowed too
  chunks.insert(chunks.begin() + 2, pieces.begin(), pieces.end());
  EXPECT_TRUE(same(engine::decodeStripedPng(fileOf(chunks), 4), source));
}

TEST(StripedPng, EncoderRefusesAnImageWithoutPixels) {
  ImageData shortOfBytes = makeImage(4, 4, Content::Flat);
  // Leaves 63 of the 64 bytes that 4 by 4 pixels need.
  shortOfBytes.rgba.pop_back();
  EXPECT_TRUE(engine::encodeStripedPng(shortOfBytes, 2, 9).empty());
  EXPECT_TRUE(engine::encodeStripedPng(ImageData{}, 2, 9).empty());
}

// Each lie a file can tell: the striped decoder refuses it. Where libpng reads the file (a lie
// only about the stripes: it is a PNG, just not a striped one), the file decode gives libpng's
// pixels.
TEST(StripedPng, RefusesAFileThatDoesNotHoldTogether) {
  const ImageData source = makeImage(23, 17, Content::Gradient);  // stripes from rows 0, 4, 8, 12
  const std::string good = engine::encodeStripedPng(source, 4, 9);
  // Without this, every refusal below could come from a base file that was refused anyway.
  ASSERT_TRUE(engine::decodeStripedPng(good, 2));
  using Edit = std::function<void(std::vector<Chunk>&)>;
  // Works on a fresh copy and writes new lengths and CRCs, so a case is refused for its edit and
  // not for a broken frame around it.
  auto edited = [&](const Edit& edit) {
    std::vector<Chunk> chunks = chunksOf(good);
    edit(chunks);
    return fileOf(chunks);
  };
  // Byte 8 of IHDR is the bit depth, 9 the colour type and 12 the interlace method.
  auto header = [&](size_t at, uint8_t v) { return edited([=](auto& c) { find(c, "IHDR")->data[at] = char(v); }); };
  // Word 0 of the table is the count; stripe i's first row is word 1 + 2i, its offset 2 + 2i.
  auto tableWord = [&](size_t word, auto newValue) {
    // The edit gets the old word, so a case can shift it or ignore it. Word 5 is stripe 2's first
    // row: v + 1 turns 8 into 9.
    return edited([=](auto& c) {
      std::string& t = find(c, "nfST")->data;
      setBe32(t, 4 * word, uint32_t(newValue(be32(t, 4 * word))));
    });
  };
  auto data = [&](const std::function<void(std::string&)>& edit) {
    return edited([=](auto& c) { edit(find(c, "IDAT")->data); });
  };
  std::string badCrc = good;
  badCrc[good.size() - 16] ^= 0x01;  // inside the image data; its CRC no longer matches
  std::string longChunk = good;
  // Byte 8 is where the first chunk's length stands; 0x7000 is 28672, far more than this small
  // image's file holds.
  setBe32(longChunk, 8, 0x7000);
  // Row 3, which opens the second stripe, has filter 1 and needs no row above, so the early final
  // block is the one thing wrong.
  HandMade finalTooEarly{5, filteredRows(5, {0, 1, 2, 1, 3, 4}), {0, 3}};
  finalTooEarly.firstStripeEndsTheStream = true;
  // Six equal rows of 1 + 5 * 4 bytes with filter 0: the second stripe repeats the first, so
  // deflate has every reason to copy from the dictionary.
  HandMade backReference{5, std::vector<std::string>(6, std::string(21, '\x11')), {0, 3}};
  for (std::string& row : backReference.rows) row[0] = 0;
  backReference.referBackAcrossStripes = true;

  struct Case {
    const char* what;
    std::string file;
    bool libpngReads;
  };
  // Wrong stripe tables leave the pixels readable for libpng, which is not told about nfST; damage
  // to the header, the zlib stream or a filter byte does not. Up in a stripe's first row is valid
  // PNG too, but it needs the last row of the stripe before.
  const std::vector<Case> cases = {
      {"not a PNG", "GIF89a" + good.substr(6), false},
      {"cut short", good.substr(0, good.size() / 2), false},
      {"a chunk longer than the file", longChunk, false},
      {"a wrong CRC", badCrc, false},
      {"bytes after the end", good + "x", true},
      {"no end chunk", edited([](auto& c) { c.pop_back(); }), false},
      {"RGB, not RGBA", header(9, 2), false},
      {"16 bits a channel", header(8, 16), false},
      {"interlaced", header(12, 1), false},
      {"zero wide", edited([](auto& c) { setBe32(find(c, "IHDR")->data, 0, 0); }), false},
      {"wider than the largest side", edited([](auto& c) { setBe32(find(c, "IHDR")->data, 0, 16385); }), false},
      {"taller than its data", edited([](auto& c) { setBe32(find(c, "IHDR")->data, 4, 18); }), false},
      {"no stripe table (a plain PNG)", edited([](auto& c) { c.erase(c.begin() + 1); }), true},
      {"the table after the image data", edited([](auto& c) { std::swap(c[1], c[2]); }), true},
      {"two tables", edited([](auto& c) { c.insert(c.begin() + 1, c[1]); }), true},
      {"a palette", edited([](auto& c) {
         // One palette entry. PNG allows a palette beside RGBA as a mere suggestion, so libpng
         // still reads the file.
         c.insert(c.begin() + 1, Chunk{"PLTE", std::string(3, '\0')});
       }),
       true},
      {"image data split by another chunk", edited([](auto& c) {
         // Copied first, as the next line overwrites the chunk. PNG wants its IDAT chunks in a
         // row, so the text chunk between them makes libpng refuse as well.
         const std::string d = c[2].data;
         c[2].data = d.substr(0, 10);
         c.insert(c.begin() + 3, {Chunk{"tEXt", std::string("a\0b", 3)}, Chunk{"IDAT", d.substr(10)}});
       }),
       false},
      {"no stripes", edited([](auto& c) { find(c, "nfST")->data = std::string(4, '\0'); }), true},
      {"a table shorter than its count", edited([](auto& c) { find(c, "nfST")->data.resize(4 + 8 * 3); }), true},
      {"more stripes than rows", edited([](auto& c) {
         // 18 stripes for 17 rows, with rows and offsets still ascending, so that the order is not
         // what gets the table refused.
         std::string t;
         appendBe32(t, 18);
         for (uint32_t i = 0; i < 18; ++i) {
           appendBe32(t, i);
           appendBe32(t, 2 + i);
         }
         find(c, "nfST")->data = t;
       }),
       true},
      {"the first stripe not at row 0", tableWord(1, [](uint32_t v) { return v + 1; }), true},
      {"the first stripe not after the zlib header", tableWord(2, [](uint32_t v) { return v + 1; }), true},
      {"rows not ascending", tableWord(3, [](uint32_t) { return 0; }), true},
      {"a stripe one row later than its data", tableWord(5, [](uint32_t v) { return v + 1; }), true},
      {"a stripe starting past the last row", tableWord(7, [](uint32_t) { return 17; }), true},
      {"offsets not ascending", tableWord(6, [](uint32_t) { return 2; }), true},
      {"an offset inside the previous stripe", tableWord(4, [](uint32_t v) { return v - 3; }), true},
      {"an offset one byte late", tableWord(4, [](uint32_t v) { return v + 1; }), true},
      {"an offset past the data", tableWord(8, [](uint32_t v) { return v + 100000; }), true},
      {"a 16K zlib window", data([](std::string& d) {
         // Both bytes change because the second holds a check over the pair. libpng still reads
         // the file: 17 rows of 93 bytes are 1581 in all, so no copy reaches back beyond 16K.
         d[0] = '\x68';
         d[1] = '\xde';
       }),
       true},
      {"a preset dictionary", data([](std::string& d) { d[1] = '\xbb'; }), false},
      {"a wrong checksum", data([](std::string& d) { d.back() ^= 0x40; }), false},
      {"bytes between the stream's end and its checksum", data([](std::string& d) { d.insert(d.end() - 4, '\x03'); }),
       false},
      {"a filter byte above 4", handMade({5, filteredRows(5, {0, 1, 2, 7, 3, 4}), {0, 3}}), false},
      {"a stripe's first row filtered Up", handMade({5, filteredRows(5, {0, 1, 2, 2, 3, 4}), {0, 3}}), true},
      {"the first row filtered Paeth", handMade({5, filteredRows(5, {4, 1, 2, 1, 3, 4}), {0, 3}}), true},
      {"a final block before the last stripe", handMade(finalTooEarly), false},
      {"a stripe copying from the one before", handMade(backReference), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(engine::decodeStripedPng(c.file, 4));
    const std::optional<ImageData> libpng = engine::sdl::decodePngWithLibpng(c.file);
    // Pins what libpng makes of the file too, so a case cannot slip from one kind of lie to the
    // other unnoticed.
    EXPECT_EQ(libpng.has_value(), c.libpngReads);
    // Where libpng does not read it, SDL_image is tried next and may be more lenient.
    if (!libpng) continue;
    const PngFile file(c.file);
    EXPECT_TRUE(same(decodeFile(file.path()), libpng));
  }
}

// Decoded into memory whose rows are further apart than the image's (a texture's), both
// decoders write the image's rows and nothing between them; a file of another size is refused.
TEST(StripedPng, DecodesIntoMemoryWithItsOwnRowPitch) {
  const ImageData source = makeImage(37, 29, Content::Gradient);
  const std::string striped = engine::encodeStripedPng(source, 6, 9);
  // A row has 148 bytes and the next starts 160 after it, which leaves 12 bytes that must stay
  // untouched.
  const size_t rowBytes = size_t{37} * 4, pitch = rowBytes + 12;
  using Into = std::function<bool(const engine::PixelMemory&, int, int)>;
  const std::vector<std::pair<const char*, Into>> decoders = {
      {"striped",
       [&](const engine::PixelMemory& m, int w, int h) { return engine::decodeStripedPngInto(striped, 3, m, w, h); }},
      {"libpng", [&](const engine::PixelMemory& m, int w,
                     int h) { return engine::sdl::decodePngWithLibpngInto(striped, m, w, h); }},
  };
  for (const auto& [what, decode] : decoders) {
    SCOPED_TRACE(what);
    // The filler 0xAB shows any write into the gaps, including the one after the last row.
    std::vector<uint8_t> memory(pitch * 29, 0xAB);
    ASSERT_TRUE(decode({memory.data(), pitch}, 37, 29));
    for (int y = 0; y < 29; ++y) {
      const uint8_t* row = memory.data() + y * pitch;
      EXPECT_TRUE(std::equal(row, row + rowBytes, source.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes)));
      EXPECT_TRUE(std::all_of(row + rowBytes, row + pitch, [](uint8_t b) { return b == 0xAB; }));
    }
    // One column fewer, one row more, and a pitch of 144 that cannot hold a row of 148: each must
    // be refused, not clipped or padded.
    EXPECT_FALSE(decode({memory.data(), pitch}, 36, 29));
    EXPECT_FALSE(decode({memory.data(), pitch}, 37, 30));
    EXPECT_FALSE(decode({memory.data(), rowBytes - 4}, 37, 29));
  }
}

TEST(StripedPng, FileDecodeReadsStripesAndShrinksThroughLibpng) {
  const ImageData source = makeImage(64, 40, Content::Gradient);
  const PngFile file(engine::encodeStripedPng(source, 8, 9));
  EXPECT_TRUE(same(decodeFile(file.path()), source));
  // Half of 64 by 40 is 32 by 20, and the result must equal shrinking the full image, byte for
  // byte.
  EXPECT_TRUE(same(decodeFile(file.path(), 0.5f), engine::shrinkImage(source, 32, 20)));
}

}  // namespace
