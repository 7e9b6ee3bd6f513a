#pragma once
// NEON: the pack's LZW-family compressed-data format.
//
//   offset 0  "NEON"
//   offset 4  expanded length, signed 32-bit little-endian
//   offset 8  codes of 9 to 12 bits; bits fill each byte from bit 7 down,
//             every code is written least significant bit first.
//
// Code 256 resets the dictionary (first code of every stream, and whenever
// the compressor's next free code reaches 4094), 257 ends the stream,
// 258..4092 are strings added while coding.
//
// Dictionary strings hold at most NeonMaxString bytes. A longer string is
// never added, by either side, so both keep the same code numbering even on
// very long runs of one byte value.
//
// Both directions share one static dictionary: neither is re-entrant.
#include "archive/ByteBuffer.h"

#include <cstdint>

constexpr int NeonClearCode = 256;
constexpr int NeonEndCode = 257;
constexpr int NeonFirstFreeCode = 258;
constexpr int NeonDictionarySize = 4096;
constexpr int NeonMaxString = 1024;
constexpr int NeonHeaderBytes = 8;

// Compresses `length` bytes (prints ten progress dots on standard output).
// The stream length is stored in `streamLength`. Null when `length` is
// negative or the stream would not fit in a 32-bit length.
ByteBuffer NeonCompress(const std::uint8_t* data, int length, int& streamLength);

// Expands a stream of `streamLength` bytes into a new buffer whose length is
// stored in `expandedLength`. Null for anything that is not a whole, sound
// stream: no "NEON", a first code other than the clear code, a code above the
// next free code, output beyond the expanded length or short of it, or data
// that ends before the end code. Decoding never reads past `streamLength`
// bytes nor writes past the expanded length.
ByteBuffer NeonDecompress(const std::uint8_t* stream, int streamLength, int& expandedLength);

// The compressor's dictionary operations. Every code's string is its prefix
// code plus one byte, so a string can only be added when all of it but its
// last byte is in the dictionary already, which the greedy coder guarantees.
void ResetDictionary();
// Code of the string, or -1 (the empty string is never found).
int FindString(const std::uint8_t* s, int length);
// Adds the string as the next free code: 1 when added, 0 when it cannot be
// (already present, prefix missing, longer than NeonMaxString, or the next
// free code at 4094 or above, which only expanding a stream that never
// clears the dictionary leaves behind). Widens the
// codes at 512, 1024 and 2048, and at 4094 writes the clear code into the
// stream being compressed (if any) and resets.
int AddString(const std::uint8_t* s, int length);
// The next free code and the current code width (for tests).
int DictionaryNextCode();
int DictionaryCodeWidth();
