// SHA-256 against the published test vectors (FIPS 180-4's examples and the
// million a's), given whole and in pieces, and started again after a digest.

#include "program/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vostek {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Vector {
  std::string message;
  const char* digest;
};

const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // 55, 56 and 64 bytes: the padding's edges.
    {std::string(55, 'x'), nullptr},
    {std::string(56, 'x'), nullptr},
    {std::string(64, 'x'), nullptr},
};

TEST(Sha256, GivesThePublishedDigests) {
  for (const Vector& v : kVectors) {
    if (v.digest == nullptr) continue;
    Sha256 sha;
    sha.Add(Bytes(v.message));
    EXPECT_EQ(sha.HexDigest(), v.digest) << v.message.size() << " bytes";
  }
}

// Any cut into pieces gives the digest of the whole; a digest starts the next afresh.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  for (const Vector& v : kVectors) {
    Sha256 whole;
    whole.Add(Bytes(v.message));
    const std::string want = whole.HexDigest();
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{63}, std::size_t{64}, std::size_t{65}}) {
      Sha256 sha;
      sha.Add(Bytes("left over"));
      sha.HexDigest();
      for (std::size_t at = 0; at < v.message.size(); at += piece)
        sha.Add(Bytes(std::string_view(v.message).substr(at, piece)));
      EXPECT_EQ(sha.HexDigest(), want) << v.message.size() << " bytes in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace vostek
