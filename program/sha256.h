#pragma once
// SHA-256 over bytes given piece by piece, computed by our own code (no
// cryptographic library is loaded for it); the web build has none, and there a
// digest is the empty text.

#include <cstdint>
#include <span>
#include <string>

namespace vostek {

// Readies the digest's implementation. A process that forks children which
// digest calls it before, so that they find it ready; our own code needs
// nothing loaded, so it does nothing.
void LoadSha256();

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::span<const std::uint8_t> bytes);
  // The digest of everything added, as 64 lowercase hexadecimal digits (empty
  // where no digest is made); then starts again from nothing.
  std::string HexDigest();

 private:
  void* context_;
};

}  // namespace vostek
