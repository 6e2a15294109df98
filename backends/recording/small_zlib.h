#pragma once
// A small zlib (RFC 1950/1951) packer and unpacker for the web build, whose
// compiler brings no zlib. The packer writes one block of fixed Huffman codes
// over an LZ77 search, which any zlib reads; the unpacker reads every stream
// zlib writes (stored, fixed and dynamic blocks) and checks its Adler-32. The
// unpacker gives its output in pieces of the caller's size, so a stream that
// unpacks to far more than its caller wants never needs the memory for it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vostek {

// The whole of `bytes` as one zlib stream.
std::vector<std::uint8_t> SmallZlibPack(std::span<const std::uint8_t> bytes);
// No packed stream of `size` bytes is longer than this.
std::size_t SmallZlibBound(std::size_t size);

class SmallZlibUnpacker {
 public:
  enum class Status { kMore, kEnd, kBad };
  // Adds packed bytes. The stream must be whole before reading runs out of them:
  // a stream that ends early is damaged.
  void Feed(std::span<const std::uint8_t> packed) { in_.insert(in_.end(), packed.begin(), packed.end()); }
  // Unpacks up to `room` bytes into `out`; `produced` says how many. kMore when
  // `out` is full and the stream goes on, kEnd at its end (checksum good; also
  // when the output fills `out` exactly), kBad when it is damaged or ends early.
  Status Read(std::uint8_t* out, std::size_t room, std::size_t& produced);
  std::size_t Consumed() const { return (bit_ + 7) / 8; }

  struct Huffman {
    std::uint16_t count[16] = {};
    std::uint16_t symbol[288] = {};
  };

 private:
  enum class Stage { kHeader, kBlock, kStored, kCodes, kTrailer, kEnd, kBad };
  bool Bits(int n, std::uint32_t& v);
  int Decode(const Huffman& h);
  bool Tables();
  void Put(std::uint8_t* out, std::size_t& produced, std::uint8_t byte);

  std::vector<std::uint8_t> in_;
  std::size_t bit_ = 0;  // bits of `in_` read
  Stage stage_ = Stage::kHeader;
  bool last_ = false;  // the block read is the stream's last
  std::uint32_t stored_ = 0;
  Huffman lit_, dist_;
  std::uint32_t copyLength_ = 0, copyDistance_ = 0;
  std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(1 << 15);
  std::uint64_t total_ = 0;
  std::uint32_t adlerA_ = 1, adlerB_ = 0;
};

}  // namespace vostek
