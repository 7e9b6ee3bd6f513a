#pragma once
// SHA-256 (FIPS 180-4), fed in pieces. Used to fingerprint frames so that two
// runs of the show (a recording here, a page in a browser) can be compared
// frame by frame without keeping the pictures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CSha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  CSha256() { Reset(); }
  void Reset();
  void Update(const void* data, std::size_t size);
  // Pads, returns the digest and leaves the object ready for a new message.
  Digest Finish();

  // 64 lowercase hexadecimal digits.
  static std::string ToHex(const Digest& digest);

 private:
  void Compress(const std::uint8_t* block);

  std::uint32_t State[8];
  std::uint8_t Block[64];
  std::size_t Filled = 0;    // bytes waiting in Block
  std::uint64_t Length = 0;  // message bytes so far
};

// The digest of one whole message, as hex.
std::string Sha256Hex(const void* data, std::size_t size);
