// The web build's SHA-256: none (the page never needs a play's identity).
#include "program/sha256.h"

namespace vostek {

void LoadSha256() {}
Sha256::Sha256() : context_(nullptr) {}
Sha256::~Sha256() { static_cast<void>(context_); }  // there is none to free
void Sha256::Add(std::span<const std::uint8_t> /*bytes*/) {}
// Starts again from nothing, as the real one does: there is never a context.
std::string Sha256::HexDigest() {
  context_ = nullptr;
  return {};
}

}  // namespace vostek
