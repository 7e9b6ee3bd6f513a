#pragma once
// A byte buffer handed to the caller, who then owns it. Null means failure;
// a zero-length result is a real (non-null) buffer.
#include <cstdint>
#include <memory>

using ByteBuffer = std::unique_ptr<std::uint8_t[]>;
