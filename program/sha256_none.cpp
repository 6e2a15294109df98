// The web build's SHA-256: none (the page never needs a play's identity).
#include "program/sha256.h"

namespace vostek {

void LoadSha256() {}
Sha256::Sha256() : context_(nullptr) {}
Sha256::~Sha256() { static_cast<void>(context_); }  // there is none to free
void Sha256::Add(std::span<const std::uint8_t> /*bytes*/) {}
std::string Sha256::HexDigest() { return {}; }

}  // namespace vostek
