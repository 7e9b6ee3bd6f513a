/*
 * Wraps malloc and realloc, raising length 0 to 1 because malloc(0) may return null.
 */
#include "archive/ByteBuffer.h"

ByteBuffer AllocateBytes(std::size_t length) {
  return ByteBuffer(static_cast<std::uint8_t*>(std::malloc(length ? length : 1)));
}

bool ResizeBytes(ByteBuffer& buffer, std::size_t length) {
  void* resized = std::realloc(buffer.get(), length ? length : 1);
  if (!resized) return false;
  (void)buffer.release();
  // The old block already went to realloc, so reset must not free it.
  buffer.reset(static_cast<std::uint8_t*>(resized));
  return true;
}
