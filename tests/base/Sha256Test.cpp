/*
 * Checks SHA-256 against known digests by two roads: the single call Sha256Hex, and a CSha256 fed
 * through Update and closed by Finish. Both roads run over one table, so a fault in carrying bytes
 * between calls shows apart from one in the hash itself. The last tests cover a long message and
 * the reuse of an object after Finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Sha256.h"

namespace {

// Messages and digests from FIPS 180-4's examples and the NIST test vectors,
// chosen to cross the padding boundaries (55, 56 and 64 bytes).
struct Vector {
  std::string Message;
  const char* Digest;
};

const Vector Vectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "q"
     "rsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};

TEST(Sha256, KnownVectorsWholeAndInPieces) {
  for (const Vector& v : Vectors) {
    EXPECT_EQ(Sha256Hex(v.Message.data(), v.Message.size()), v.Digest) << v.Message.size();
    // The same message fed in uneven pieces gives the same digest.
    for (std::size_t piece : {1u, 3u, 63u, 65u}) {
      CSha256 sha;
      // The last piece is cut to what is left: 112 bytes by 65 go in as 65 and 47. The empty
      // message makes no Update call at all.
      for (std::size_t at = 0; at < v.Message.size(); at += piece)
        sha.Update(v.Message.data() + at, std::min(piece, v.Message.size() - at));
      EXPECT_EQ(CSha256::ToHex(sha.Finish()), v.Digest) << v.Message.size() << " by " << piece;
    }
  }
}

TEST(Sha256, MillionAs) {
  const std::string chunk(1000, 'a');
  CSha256 sha;
  // 1000 is 15 blocks of 64 and 40 bytes over, so successive calls start at different places in a
  // block.
  for (int i = 0; i < 1000; ++i) sha.Update(chunk.data(), chunk.size());
  EXPECT_EQ(CSha256::ToHex(sha.Finish()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, FinishStartsANewMessage) {
  CSha256 sha;
  sha.Update("abc", 3);
  // This digest is dropped; the next one must show no trace of "abc".
  sha.Finish();
  EXPECT_EQ(CSha256::ToHex(sha.Finish()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
