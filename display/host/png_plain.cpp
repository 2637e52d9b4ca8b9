// PNG by hand, where libpng is not at hand (WebAssembly): written with runs
// of a colour as deflate back references, read with a small inflate
// (RFC 1951) and the PNG row filters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/host/plain_png.h"
#include "display/host/png.h"
#include "private/outputs.h"

namespace display {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t row_bytes = screen_width + 1;  // the filter byte (0: none), then the row

// The CRC is inverted on entry and on return, so an earlier result passed as crc continues it over
// more data; 0 starts a new one.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Most significant byte first, as PNG and the Adler-32 of a zlib stream want it: 0x01020304 goes
// out as 01 02 03 04.
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

void put_chunk(Bytes& out, const char type[4], const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so it starts after the four length
  // bytes.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// The lengths of deflate's back references: each length code's base and
// extra bits.
constexpr int length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Inflate (RFC 1951): stored, fixed and dynamic Huffman blocks.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The first bit read becomes the lowest of value. n = 0 succeeds with 0, even at the end of the
  // data, which codes without extra bits rely on.
  bool bits(int n, unsigned& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
      if (at_ >= size_) return false;
      value |= ((data_[at_] >> bit_) & 1u) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++at_;
      }
    }
    return true;
  }
  void to_byte() {
    if (bit_ != 0) {
      bit_ = 0;
      ++at_;
    }
  }
  // Takes a whole byte without looking at bit_, so to_byte must come first after any bits call.
  bool byte(std::uint8_t& b) {
    if (at_ >= size_) return false;
    b = data_[at_++];
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
  int bit_ = 0;
};

// A canonical Huffman code: the number of codes of each length, the symbols
// in code order.
struct Huffman {
  std::array<int, 16> counts{};
  std::vector<int> symbols;
  // Sorts the symbols by code length, and by number within a length, which is the order of
  // canonical codes. Lengths must be 0 to 15, 0 meaning an unused symbol. Lengths {2, 1, 2} give
  // one code of length 1 and two of length 2, and symbols {1, 0, 2}.
  bool build(const int* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    // Unused symbols were counted too; left in, they would push up the offsets of the real codes.
    counts[0] = 0;
    std::array<int, 16> offsets{};
    for (int len = 1; len < 16; ++len) offsets[len] = offsets[len - 1] + counts[len - 1];
    symbols.assign(n, 0);
    for (int i = 0; i < n; ++i)
      if (lengths[i] != 0) symbols[offsets[lengths[i]]++] = i;
    return true;
  }
  // Here first is the lowest code of the current length and index the place of its symbol. With
  // lengths {2, 1, 2}, the bits 1 1 fail at length 1 (1 - 0 is not below 1); then first = 2 and
  // index = 1, and code 3 finds symbols[1 + 3 - 2], symbol 2. Bits that match no code up to length
  // 15 give false.
  bool decode(BitReader& in, int& symbol) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      unsigned bit;
      if (!in.bits(1, bit)) return false;
      code |= static_cast<int>(bit);
      const int count = counts[len];
      if (code - first < count) {
        symbol = symbols[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return false;
  }
};

// Appends to out block by block until one marked last is done; on false, out keeps what was
// decoded before the error. Back references may reach into earlier blocks.
bool inflate(const std::uint8_t* data, std::size_t size, Bytes& out) {
  static constexpr int distance_base[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                            33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr int distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  BitReader in(data, size);
  for (unsigned last = 0; !last;) {
    unsigned type;
    if (!in.bits(1, last) || !in.bits(2, type)) return false;
    if (type == 0) {
      in.to_byte();
      std::uint8_t b[4];
      for (auto& x : b)
        if (!in.byte(x)) return false;
      const unsigned n = b[0] | b[1] << 8;
      if ((n ^ 0xFFFFu) != static_cast<unsigned>(b[2] | b[3] << 8)) return false;
      for (unsigned i = 0; i < n; ++i) {
        std::uint8_t x;
        if (!in.byte(x)) return false;
        out.push_back(x);
      }
      continue;
    }
    if (type == 3) return false;
    Huffman literals, distances;
    // Room for the largest dynamic header: 31 + 257 literal lengths and 31 + 1 distance lengths
    // make 320.
    int lengths[320] = {};
    if (type == 1) {
      for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      literals.build(lengths, 288);
      for (int i = 0; i < 30; ++i) lengths[i] = 5;
      distances.build(lengths, 30);
    } else {
      unsigned hlit, hdist, hclen;
      if (!in.bits(5, hlit) || !in.bits(5, hdist) || !in.bits(4, hclen)) return false;
      static constexpr int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      int code_lengths[19] = {};
      for (unsigned i = 0; i < hclen + 4; ++i) {
        unsigned v;
        if (!in.bits(3, v)) return false;
        code_lengths[order[i]] = static_cast<int>(v);
      }
      Huffman lengths_code;
      lengths_code.build(code_lengths, 19);
      const int total = static_cast<int>(hlit + 257 + hdist + 1);
      // Literal and distance lengths form one sequence, so a repeat may run from the first set
      // into the second; they are split after the loop.
      for (int i = 0; i < total;) {
        int symbol;
        if (!lengths_code.decode(in, symbol)) return false;
        if (symbol < 16) {
          lengths[i++] = symbol;
          continue;
        }
        unsigned repeat;
        int value = 0;
        if (symbol == 16) {
          // Symbol 16 repeats the length before it 3 to 6 times, so it cannot come first.
          if (i == 0 || !in.bits(2, repeat)) return false;
          value = lengths[i - 1];
          repeat += 3;
        } else if (symbol == 17) {
          if (!in.bits(3, repeat)) return false;
          repeat += 3;
        } else {
          if (!in.bits(7, repeat)) return false;
          repeat += 11;
        }
        // A repeat past the total could, at the full 320, write beyond the array.
        if (i + static_cast<int>(repeat) > total) return false;
        for (unsigned r = 0; r < repeat; ++r) lengths[i++] = value;
      }
      literals.build(lengths, static_cast<int>(hlit + 257));
      distances.build(lengths + hlit + 257, static_cast<int>(hdist + 1));
    }
    for (;;) {
      int symbol;
      if (!literals.decode(in, symbol)) return false;
      if (symbol < 256) {
        out.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) break;
      symbol -= 257;
      if (symbol >= 29) return false;
      unsigned extra;
      if (!in.bits(length_extra[symbol], extra)) return false;
      // Symbol 266 gives index 9: base 13, and with its extra bit set the length is 14.
      const int length = length_base[symbol] + static_cast<int>(extra);
      int d;
      // The order of the tests matters: d is checked before it indexes distance_extra.
      if (!distances.decode(in, d) || d >= 30 || !in.bits(distance_extra[d], extra)) return false;
      const std::size_t distance = static_cast<std::size_t>(distance_base[d]) + extra;
      if (distance > out.size()) return false;
      // Byte by byte, since source and target may overlap: distance 1 and length 4 repeat the last
      // byte four times.
      for (int k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
    }
  }
  return true;
}

}  // namespace

// pixels holds width * height palette indexes, row after row without gaps; bytes is replaced, not
// added to. The rows are laid out in raw, each behind a filter byte 0, then compressed into z and
// wrapped in chunks.
void encode_plain_png(const std::uint8_t* pixels, int width, int height, std::string& bytes) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(width + 1) * height);
  for (int row = 0; row < height; ++row) {
    raw.push_back(0);
    raw.insert(raw.end(), pixels + row * width, pixels + (row + 1) * width);
  }
  // zlib: header (deflate, 32K window, no dictionary), one block in the
  // fixed Huffman code whose only back references repeat the byte before
  // (runs of a colour: most of a screen), Adler-32.
  Bytes z = {0x78, 0x01};
  unsigned bit_buffer = 0;
  int bit_count = 0;
  const auto put_bits = [&](unsigned value, int count) {  // least significant bit first
    bit_buffer |= value << bit_count;
    for (bit_count += count; bit_count >= 8; bit_count -= 8, bit_buffer >>= 8)
      z.push_back(static_cast<std::uint8_t>(bit_buffer));
  };
  const auto put_code = [&](unsigned code, int count) {  // a Huffman code, its first bit first
    unsigned reversed = 0;
    // The buffer fills from its low end while a Huffman code is sent from its high end: 0x30 in 8
    // bits goes in as 0x0C.
    for (int k = 0; k < count; ++k) reversed |= ((code >> k) & 1u) << (count - 1 - k);
    put_bits(reversed, count);
  };
  // The codes that follow from the fixed lengths in inflate, as formulas: 24 codes of 7 bits start
  // at 0, so those of 8 bits start at 24 * 2 = 0x30, and after 152 of them those of 9 bits start
  // at 200 * 2 = 0x190.
  const auto put_symbol = [&](int symbol) {
    if (symbol < 144)
      put_code(0x30 + symbol, 8);
    else if (symbol < 256)
      put_code(0x190 + (symbol - 144), 9);
    else if (symbol < 280)
      put_code(symbol - 256, 7);
    else
      put_code(0xC0 + (symbol - 280), 8);
  };
  put_bits(1, 1);  // the last block
  put_bits(1, 2);  // fixed Huffman code
  for (std::size_t at = 0; at < raw.size();) {
    // Counts the bytes equal to the one before them, up to 258, the longest length. The first byte
    // has none before it and goes out as a literal. Colour 0 matches the filter byte, so its run
    // may go on over a row's end.
    std::size_t run = 0;
    while (at > 0 && at + run < raw.size() && run < 258 && raw[at + run] == raw[at - 1]) ++run;
    if (run < 3) {
      put_symbol(raw[at++]);
      continue;
    }
    // The largest base not above the run: a run of 100 gives code 22, base 99, so symbol 279 and
    // then 1 in four extra bits.
    int code = 28;
    while (length_base[code] > static_cast<int>(run)) --code;
    put_symbol(257 + code);
    put_bits(static_cast<unsigned>(run) - length_base[code], length_extra[code]);
    put_code(0, 5);  // distance 1
    at += run;
  }
  put_symbol(256);  // end of block
  // The Adler-32 starts at a byte, so the last bits are filled up with zeros.
  if (bit_count > 0) z.push_back(static_cast<std::uint8_t>(bit_buffer));
  // Taken over the uncompressed bytes, filter bytes included. A single byte 0 would give a = 1 and
  // b = 1, stored as 00 01 00 01.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, b << 16 | a);

  Bytes header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, not interlaced
  Bytes colours;
  for (const std::uint32_t rgb : palette_rgb)
    colours.insert(colours.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb)});
  Bytes out(std::begin(signature), std::end(signature));
  put_chunk(out, "IHDR", header);
  put_chunk(out, "PLTE", colours);
  put_chunk(out, "IDAT", z);
  put_chunk(out, "IEND", {});

  bytes.assign(out.begin(), out.end());
}

bool write_plain_png(const std::string& path, const Pixels& pixels, std::string& error) {
  std::string bytes, reason;
  encode_plain_png(pixels.data(), screen_width, screen_height, bytes);
  if (detail::write_whole_file(path, bytes, reason)) return true;
  error = "cannot write screenshot " + detail::shown_name(path) + ": " + reason;
  return false;
}

// pixels gets the palette indexes as they stand; the file's PLTE is passed over. A bad filter in a
// later row returns false after the rows before it have already been written to pixels.
bool read_plain_png(const std::string& path, Pixels& pixels, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  const Bytes in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto bad = [&](const char* why) {
    error = std::string(why) + ": " + path;
    return false;
  };
  if (in.size() < 8 || !std::equal(std::begin(signature), std::end(signature), in.begin())) return bad("bad PNG");
  Bytes z;
  bool header_good = false;
  for (std::size_t at = 8; at + 12 <= in.size();) {
    const std::uint32_t size = get32(&in[at]);
    // Subtracting keeps a huge size from wrapping the sum; the loop's condition makes the
    // difference at least 0.
    if (size > in.size() - at - 12) return bad("bad PNG");
    const std::string type(in.begin() + at + 4, in.begin() + at + 8);
    const std::uint8_t* data = &in[at + 8];
    if (type == "IHDR")
      header_good = size == 13 && get32(data) == screen_width && get32(data + 4) == screen_height && data[8] == 8 &&
                    data[9] == 3 && data[12] == 0;
    // The compressed stream may be split over several IDAT chunks, so they are joined before
    // inflating.
    if (type == "IDAT") z.insert(z.end(), data, data + size);
    at += 12 + size;
  }
  if (!header_good) return bad("not a 640 x 480 palette PNG");
  Bytes raw;
  if (z.size() < 2 || (z[0] & 0x0F) != 8 || !inflate(z.data() + 2, z.size() - 2, raw) ||
      raw.size() != row_bytes * screen_height)
    return bad("bad PNG");
  // Each row: its filter, then the bytes, each predicted from its left and
  // upper neighbours (one byte a pixel).
  std::vector<std::uint8_t> previous(screen_width, 0);
  for (int row = 0; row < screen_height; ++row) {
    const std::uint8_t filter = raw[row * row_bytes];
    // Restored in place, so line[x - 1] is already a real pixel when the next one needs it.
    std::uint8_t* line = &raw[row * row_bytes + 1];
    if (filter > 4) return bad("bad PNG");
    for (int x = 0; x < screen_width; ++x) {
      const int a = x > 0 ? line[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      // For filter 4, the neighbour closest to a + b - c, ties going to a, then b: with a = 10, b
      // = 20, c = 12, p is 18, the distances are 8, 2 and 6, and b is taken.
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int predictions[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
      // The sum wraps at 256, as the filters are defined: 250 + 10 gives 4.
      line[x] = static_cast<std::uint8_t>(line[x] + predictions[filter]);
    }
    std::copy_n(line, screen_width, previous.begin());
    std::copy_n(line, screen_width, pixels.begin() + row * screen_width);
  }
  return true;
}

#if !defined(HAVE_LIBPNG)
// Without HAVE_LIBPNG the general names lead to the plain code; its encoder reports no failure,
// hence the fixed true.
bool encode_png(const std::uint8_t* pixels, int width, int height, std::string& bytes) {
  encode_plain_png(pixels, width, height, bytes);
  return true;
}
bool write_png(const std::string& path, const Pixels& pixels, std::string& error) {
  return write_plain_png(path, pixels, error);
}
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height, std::string& error) {
  std::string bytes, reason;
  encode_plain_png(pixels, width, height, bytes);
  if (detail::write_whole_file(path, bytes, reason)) return true;
  error = "cannot write screenshot " + detail::shown_name(path) + ": " + reason;
  return false;
}
bool read_png(const std::string& path, Pixels& pixels, std::string& error) {
  return read_plain_png(path, pixels, error);
}
#endif

}  // namespace display
