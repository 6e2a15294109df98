// SHA-256 on libcrypto's EVP interface.
#include "program/sha256.h"

#include <openssl/evp.h>

namespace vostek {

namespace {

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

// Fetched once: each digest after that skips the library's look-up of it.
const EVP_MD* Method() {
  static const EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return method;
}

}  // namespace

void LoadSha256() { Method(); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  if (context_ != nullptr) EVP_DigestInit_ex(Context(context_), Method(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(Context(context_)); }

void Sha256::Add(std::span<const std::uint8_t> bytes) {
  if (context_ != nullptr) EVP_DigestUpdate(Context(context_), bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (context_ == nullptr || EVP_DigestFinal_ex(Context(context_), digest, &size) != 1) return {};
  EVP_DigestInit_ex(Context(context_), Method(), nullptr);
  std::string hex(2 * size, '0');
  constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < size; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace vostek
