#pragma once
// A byte buffer handed to the caller, who then owns it. Null means failure;
// a zero-length result is a real (non-null) buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeBytes {
  void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using ByteBuffer = std::unique_ptr<std::uint8_t[], FreeBytes>;

// `length` bytes of undefined content, or null when memory runs out (a
// damaged size must end in a refusal, not in a crash).
ByteBuffer AllocateBytes(std::size_t length);
// Keeps the first `length` bytes; the buffer is unchanged when it fails.
bool ResizeBytes(ByteBuffer& buffer, std::size_t length);
