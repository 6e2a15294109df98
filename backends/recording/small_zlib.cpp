// The small zlib: a fixed-Huffman LZ77 packer and a whole unpacker, read in pieces.
#include "backends/recording/small_zlib.h"

#include <algorithm>
#include <array>

namespace vostek {

namespace {

// Packs bytes into a zlib stream of one fixed-Huffman block, and unpacks streams with stored,
// fixed or dynamic blocks. SmallZlibPack finds earlier matches through hash chains and writes them
// with BitWriter. The unpacker's Read is a state machine over `stage_`: it pulls bits with Bits
// and Decode and sends every output byte through the member Put, which keeps the window and the
// checksum. The bit position, a half-done copy and the stage live in members, so output can be
// fetched in pieces of any size. Both directions share the length and distance tables.
constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::size_t kWindow = 1 << 15;
// At the farthest distance a match costs 7 + 5 + 13 = 25 bits; three literals may cost only 24,
// four cost at least 32.
constexpr std::size_t kMinMatch = 4;  // shorter matches may cost more bits than their literals
constexpr std::size_t kMaxMatch = 258;
constexpr int kChain = 64;  // candidates tried per position

constexpr std::uint32_t kAdlerBase = 65521;

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // `n` bits of `v`, lowest first.
  void Put(std::uint32_t v, int n) {
    // `v` must have no bits above `n`, or they would spoil the value put next. Fewer than 8 bits
    // wait between calls, so the 64-bit store has room for a full 32-bit value.
    acc_ |= std::uint64_t{v} << fill_;
    fill_ += n;
    while (fill_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      fill_ -= 8;
    }
  }
  // A Huffman code of `n` bits, its highest bit first.
  void Code(std::uint32_t code, int n) {
    // Put sends the lowest bit first, so the code is mirrored: 110 is put as 011 and leaves as 1,
    // 1, 0.
    std::uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
    Put(reversed, n);
  }
  void Flush() {
    // Fills the last byte with zeros, or does nothing on a byte boundary. It must run before whole
    // bytes are appended to the output directly.
    if (fill_ > 0) Put(0, 8 - fill_);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t acc_ = 0;
  int fill_ = 0;
};

// Also codes the end of block (256) and the length symbols above it. The ranges must agree with
// the code lengths Read sets up for a fixed block: symbol 65 becomes 0x30 + 65 = 0x71 in 8 bits.
void FixedLiteral(BitWriter& w, unsigned symbol) {
  if (symbol < 144)
    w.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.Code(0x190 + (symbol - 144), 9);
  else if (symbol < 280)
    w.Code(symbol - 256, 7);
  else
    w.Code(0xc0 + (symbol - 280), 8);
}

void FixedMatch(BitWriter& w, std::size_t length, std::size_t distance) {
  // Searching from the top gives 258 its own symbol without extra bits, while 257 becomes base 227
  // plus 30 in five bits. The length must be at least 3 and the distance at least 1, or the
  // searches would run off the front of their tables.
  int l = 28;
  while (kLengthBase[l] > length) --l;
  FixedLiteral(w, 257u + static_cast<unsigned>(l));
  w.Put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.Code(static_cast<std::uint32_t>(d), 5);
  w.Put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

// Reads four bytes, so callers check that they exist. The 15-bit result indexes `head`; equal
// hashes only suggest a match, and the bytes are compared afterwards.
std::uint32_t Hash4(const std::uint8_t* p) {
  const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
  return (v * 2654435761u) >> 17;  // 15 bits
}

// Builds canonical decoding tables from code lengths; false when the lengths
// ask for more codes than there are.
bool BuildHuffman(SmallZlibUnpacker::Huffman& h, const std::uint8_t* lengths, int n) {
  std::fill(std::begin(h.count), std::end(h.count), std::uint16_t{0});
  for (int i = 0; i < n; ++i) ++h.count[lengths[i]];
  // `left` is the number of codes still free at each length: lengths 1, 2, 2 leave 1 and then 0,
  // while three codes of length 1 give -1 and are refused. Free codes at the end are allowed;
  // Decode answers -1 if one turns up.
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    left = 2 * left - h.count[len];
    if (left < 0) return false;
  }
  std::uint16_t offs[16] = {};
  // Where each length's symbols begin in `symbol`. The loop below then sorts symbols by length
  // and, within a length, by value, which is the order Decode counts in.
  for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<std::uint16_t>(offs[len] + h.count[len]);
  for (int i = 0; i < n; ++i)
    if (lengths[i] != 0) h.symbol[offs[lengths[i]]++] = static_cast<std::uint16_t>(i);
  return true;
}

}  // namespace

// Without matches a byte costs at most 9 bits, hence the added eighth; the 64 covers header, block
// bits and checksum. For 1000 bytes it gives 1189.
std::size_t SmallZlibBound(std::size_t size) { return size + size / 8 + 64; }

std::vector<std::uint8_t> SmallZlibPack(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() / 2 + 64);
  out.push_back(0x78);
  out.push_back(0xda);  // deflate, 32 KiB window, best compression: a multiple of 31 with 0x78
  BitWriter w(out);
  w.Put(1, 1);  // the last block
  w.Put(1, 2);  // fixed codes
  // `head` holds the newest position for each hash, `prev` the one before it with the same hash,
  // stored by position modulo the window; -1 ends a chain.
  std::vector<std::int32_t> head(kWindow, -1), prev(kWindow, -1);
  const std::size_t n = bytes.size();
  const auto insert = [&](std::size_t i) {
    // The last three positions have no four bytes to hash and are never entered.
    if (i + kMinMatch > n) return;
    const std::uint32_t h = Hash4(&bytes[i]);
    prev[i % kWindow] = head[h];
    head[h] = static_cast<std::int32_t>(i);
  };
  for (std::size_t i = 0; i < n;) {
    std::size_t bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      const std::size_t limit = std::min(kMaxMatch, n - i);
      std::int32_t candidate = head[Hash4(&bytes[i])];
      for (int tries = 0; candidate >= 0 && tries < kChain; ++tries) {
        const std::size_t c = static_cast<std::size_t>(candidate);
        // Candidates only get older along a chain, so the first one too far back ends the search.
        if (i - c > kWindow - 1) break;
        // The match may run past `i` into the bytes it is itself describing: five equal bytes
        // become one literal and a match of length 4 at distance 1.
        std::size_t length = 0;
        while (length < limit && bytes[c + length] == bytes[i + length]) ++length;
        // Only a longer match replaces the best, so among equal ones the nearest stays, which
        // needs no more distance bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - c;
          if (length == limit) break;
        }
        const std::int32_t next = prev[c % kWindow];
        if (next >= candidate) break;  // the slot was taken by a newer position
        candidate = next;
      }
    }
    if (bestLength >= kMinMatch) {
      FixedMatch(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so that later matches can start there.
      for (std::size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      FixedLiteral(w, bytes[i]);
      insert(i);
      ++i;
    }
  }
  FixedLiteral(w, 256);
  w.Flush();
  // The Adler-32 sum of the unpacked bytes. For the single byte 97 both halves are 98, giving
  // 0x00620062. It is written highest byte first, unlike the bits before it.
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kAdlerBase;
    b = (b + a) % kAdlerBase;
  }
  const std::uint32_t adler = b << 16 | a;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

bool SmallZlibUnpacker::Bits(int n, std::uint32_t& v) {
  // Nothing is consumed when too few bits remain. Asking for 0 bits succeeds with 0, which symbols
  // without extra bits rely on.
  if (in_.size() * 8 - bit_ < static_cast<std::size_t>(n)) return false;
  v = 0;
  for (int i = 0; i < n; ++i, ++bit_) v |= std::uint32_t{(in_[bit_ / 8] >> (bit_ % 8)) & 1u} << i;
  return true;
}

int SmallZlibUnpacker::Decode(const Huffman& h) {
  // `first` is the lowest code of the current length and `index` the number of symbols with
  // shorter codes. With lengths 1, 2, 2 the bits 1, 0 fail at length 1, then give code 2 with
  // `first` 2 and `index` 1, so symbol 1. The result is -1 when the input ends or no code fits.
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    std::uint32_t bit;
    if (!Bits(1, bit)) return -1;
    code |= static_cast<int>(bit);
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + (code - first)];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

bool SmallZlibUnpacker::Tables() {
  static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::uint32_t hlit, hdist, hclen;
  if (!Bits(5, hlit) || !Bits(5, hdist) || !Bits(4, hclen)) return false;
  hlit += 257;
  hdist += 1;
  hclen += 4;
  // These limits keep the total at 316 or less, within `lengths`.
  if (hlit > 286 || hdist > 30) return false;
  std::uint8_t lengths[320] = {};
  for (std::uint32_t i = 0; i < hclen; ++i) {
    std::uint32_t v;
    if (!Bits(3, v)) return false;
    // Lengths the stream leaves off the end of this order stay 0, meaning the symbol is unused.
    lengths[kOrder[i]] = static_cast<std::uint8_t>(v);
  }
  Huffman lencode;
  if (!BuildHuffman(lencode, lengths, 19)) return false;
  std::fill(std::begin(lengths), std::end(lengths), std::uint8_t{0});
  // Literal and distance lengths are read as one row, so a repeat may cross from the first table
  // into the second.
  for (std::uint32_t i = 0; i < hlit + hdist;) {
    const int symbol = Decode(lencode);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    std::uint32_t repeat;
    if (symbol == 16) {
      // Symbol 16 repeats the previous length, so it cannot come first. The other two repeat
      // zeros, 3 to 10 or 11 to 138 times.
      if (i == 0 || !Bits(2, repeat)) return false;
      value = lengths[i - 1];
      repeat += 3;
    } else if (symbol == 17) {
      if (!Bits(3, repeat)) return false;
      repeat += 3;
    } else {
      if (!Bits(7, repeat)) return false;
      repeat += 11;
    }
    // Tested before writing, so a repeat cannot run past the declared lengths.
    if (i + repeat > hlit + hdist) return false;
    while (repeat-- > 0) lengths[i++] = value;
  }
  if (lengths[256] == 0) return false;  // no end of block
  return BuildHuffman(lit_, lengths, static_cast<int>(hlit)) &&
         BuildHuffman(dist_, lengths + hlit, static_cast<int>(hdist));
}

void SmallZlibUnpacker::Put(std::uint8_t* out, std::size_t& produced, std::uint8_t byte) {
  out[produced++] = byte;
  // `total_` counts over all Read calls, and the window is a ring: byte number 32768 lands in slot
  // 0 again.
  window_[total_++ % kWindow] = byte;
  adlerA_ = (adlerA_ + byte) % kAdlerBase;
  adlerB_ = (adlerB_ + adlerA_) % kAdlerBase;
}

// Gives kMore when `out` is full and more remains, so the caller calls again with fresh room. kEnd
// and kBad are stages of their own, so later calls repeat them. `produced` counts the bytes
// written even when the result is kBad.
SmallZlibUnpacker::Status SmallZlibUnpacker::Read(std::uint8_t* out, std::size_t room, std::size_t& produced) {
  produced = 0;
  const auto bad = [this] {
    stage_ = Stage::kBad;
    return Status::kBad;
  };
  for (;;) {
    switch (stage_) {
      case Stage::kHeader: {
        std::uint32_t cmf, flg;
        if (!Bits(8, cmf) || !Bits(8, flg)) return bad();
        // Accepts only deflate with a window of at most 32 KiB, a header divisible by 31 and no
        // preset dictionary. The packer's 0x78 0xda is 30938, which is 31 * 998.
        if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return bad();
        stage_ = Stage::kBlock;
        break;
      }
      case Stage::kBlock: {
        if (last_) {
          stage_ = Stage::kTrailer;
          break;
        }
        std::uint32_t final, type;
        if (!Bits(1, final) || !Bits(2, type)) return bad();
        last_ = final != 0;
        if (type == 0) {
          // A stored block starts on a byte boundary: bit 13 moves to 16.
          bit_ = (bit_ + 7) / 8 * 8;
          std::uint32_t len, nlen;
          if (!Bits(16, len) || !Bits(16, nlen) || (len ^ 0xffff) != nlen) return bad();
          stored_ = len;
          stage_ = Stage::kStored;
        } else if (type == 1) {
          std::uint8_t lengths[320];
          std::fill_n(lengths, 144, std::uint8_t{8});
          std::fill_n(lengths + 144, 112, std::uint8_t{9});
          std::fill_n(lengths + 256, 24, std::uint8_t{7});
          std::fill_n(lengths + 280, 8, std::uint8_t{8});
          std::fill_n(lengths + 288, 30, std::uint8_t{5});
          // Symbols 286 and 287 take part in the code but are refused when decoded, by the test
          // for `l >= 29`. The 30 distance codes leave 2 of 32 free, which Decode answers with -1.
          BuildHuffman(lit_, lengths, 288);
          BuildHuffman(dist_, lengths + 288, 30);
          stage_ = Stage::kCodes;
        } else if (type == 2) {
          if (!Tables()) return bad();
          stage_ = Stage::kCodes;
        } else {
          return bad();
        }
        break;
      }
      case Stage::kStored:
        while (stored_ > 0) {
          if (produced == room) return Status::kMore;
          if (bit_ / 8 >= in_.size()) return bad();
          Put(out, produced, in_[bit_ / 8]);
          bit_ += 8;
          --stored_;
        }
        stage_ = Stage::kBlock;
        break;
      case Stage::kCodes: {
        // A copy cut off by a full buffer goes on here at the next call, before any new symbol is
        // read.
        while (copyLength_ > 0) {
          if (produced == room) return Status::kMore;
          // One byte at a time, since a copy may read bytes it has just written; distance 1
          // repeats the last byte.
          Put(out, produced, window_[(total_ - copyDistance_) % kWindow]);
          --copyLength_;
        }
        // With no room left the block's end is still read, as zlib does, so
        // that output that fills the room exactly ends the stream.
        const std::size_t before = bit_;
        const int symbol = Decode(lit_);
        if (symbol < 0) return bad();
        if (produced == room && symbol != 256) {
          // Goes back to the start of the symbol so that the next call decodes it again; Decode
          // changes nothing but `bit_`.
          bit_ = before;
          return Status::kMore;
        }
        if (symbol < 256) {
          Put(out, produced, static_cast<std::uint8_t>(symbol));
        } else if (symbol == 256) {
          stage_ = Stage::kBlock;
        } else {
          const int l = symbol - 257;
          std::uint32_t extra;
          if (l >= 29 || !Bits(kLengthExtra[l], extra)) return bad();
          copyLength_ = kLengthBase[l] + extra;
          const int d = Decode(dist_);
          if (d < 0 || d >= 30 || !Bits(kDistanceExtra[d], extra)) return bad();
          copyDistance_ = kDistanceBase[d] + extra;
          // Refuses a copy from before the first output byte. The largest distance, 24577 + 8191 =
          // 32768, is exactly the window's size.
          if (copyDistance_ > total_) return bad();
        }
        break;
      }
      case Stage::kTrailer: {
        bit_ = (bit_ + 7) / 8 * 8;
        std::uint32_t adler = 0;
        for (int i = 0; i < 4; ++i) {
          std::uint32_t byte;
          if (!Bits(8, byte)) return bad();
          adler = adler << 8 | byte;
        }
        // Covers all output of all Read calls, so damage may show only here, after the bytes were
        // handed out; a caller must wait for kEnd before relying on them.
        if (adler != (adlerB_ << 16 | adlerA_)) return bad();
        stage_ = Stage::kEnd;
        break;
      }
      case Stage::kEnd:
        return Status::kEnd;
      case Stage::kBad:
        return Status::kBad;
    }
  }
}

}  // namespace vostek
