// SHA-256 (FIPS 180-4) computed here: the program needs no libcrypto for it, so
// that starting it, and a replay, load no cryptographic library.
#include "program/sha256.h"

#include <array>
#include <cstddef>

namespace vostek {

namespace {

// Hashes a message in 64-byte blocks: bytes gather in a block, each full one is folded into eight
// running words, and the padding goes the same way before the words are written out. The public
// class keeps this state behind an untyped pointer, from its constructor to its destructor. Asking
// for the hexadecimal text pads the message and resets the state, so the next bytes begin a new
// one.
constexpr std::array<std::uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kStart = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// `n` must stay within 1 to 31: at 0 the left shift would be by 32, which is undefined for this
// type.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The running digest: the eight words, the bytes of an unfinished block, and
// the message's length so far.
struct State {
  std::array<std::uint32_t, 8> h = kStart;
  std::array<std::uint8_t, 64> block{};
  std::size_t held = 0;
  std::uint64_t bytes = 0;

  // Reads the whole block and leaves `held` alone, so the caller fills all 64 bytes first and
  // resets the count after.
  void Compress() {
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 16; ++i) {
      w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
             static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
    }
    for (std::size_t i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h;
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
      const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const std::uint32_t t1 = v[7] + s1 + choice + kRounds[i] + w[i];
      const std::uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
      const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      // The list is built from the old `v` before it is assigned, so no word is overwritten too
      // early.
      v = {t1 + s0 + majority, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (std::size_t i = 0; i < 8; ++i) h[i] += v[i];
  }

  void Add(std::span<const std::uint8_t> data) {
    bytes += data.size();
    for (const std::uint8_t b : data) {
      // Between calls `held` is below 64, so there is room for this byte.
      block[held++] = b;
      if (held == block.size()) {
        Compress();
        held = 0;
      }
    }
  }

  // Pads the message (a 1 bit, zeros, its length in bits) and gives the digest.
  std::array<std::uint8_t, 32> Finish() {
    // Taken before any padding, because Add counts the padding bytes in `bytes` too.
    const std::uint64_t bits = bytes * 8;
    constexpr std::uint8_t kOne = 0x80;
    Add(std::span(&kOne, 1));
    // A 3-byte message holds 4 bytes after the 0x80 and gets 52 zeros; a 60-byte one holds 61, so
    // 3 zeros complete that block and 56 more go into the next.
    constexpr std::uint8_t kZero = 0;
    while (held != 56) Add(std::span(&kZero, 1));
    std::array<std::uint8_t, 8> length{};
    for (std::size_t i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // These eight bytes bring `held` from 56 to 64, which compresses the last block.
    Add(length);
    std::array<std::uint8_t, 32> digest{};
    // High byte first: byte 5 is word 1 shifted right by 16.
    for (std::size_t i = 0; i < 32; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
  }
};

State& Of(void* context) { return *static_cast<State*>(context); }

}  // namespace

// Nothing to load: the digest is computed here.
void LoadSha256() {}

Sha256::Sha256() : context_(new State) {}

Sha256::~Sha256() { delete static_cast<State*>(context_); }

void Sha256::Add(std::span<const std::uint8_t> bytes) { Of(context_).Add(bytes); }

std::string Sha256::HexDigest() {
  const std::array<std::uint8_t, 32> digest = Of(context_).Finish();
  // Finish leaves the padding mixed into the words, so the state must be replaced before more is
  // added.
  Of(context_) = State{};
  std::string hex(2 * digest.size(), '0');
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < digest.size(); ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace vostek
