// The image container: creation, clearing, conversion to 32-bit interleaved
// and loading of uncompressed TGA-style picture files.
#include "images/RGBImage.h"

#include "base/FileOperations.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

using Buffer = std::unique_ptr<std::uint8_t[]>;

// A zeroed buffer of `size` bytes, or null when the size is negative or the
// memory is not there.
Buffer Allocate(long long size) {
  if (size < 0 || static_cast<unsigned long long>(size) > static_cast<std::size_t>(-1))
    return nullptr;
  return Buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
}

// Bytes per pixel of an interleaved format (0 for planar and unknown codes).
int InterleavedBytes(int format) {
  switch (format) {
    case RGBA32I:
      return 4;
    case RGB24I:
      return 3;
    case RGB16I:
      return 2;
    case RGB8I:
    case Palette8:
      return 1;
    default:
      return 0;
  }
}

std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void CRGBImage::FreeBuffers() {
  Data.reset();
  PlaneR.reset();
  PlaneG.reset();
  PlaneB.reset();
  PlaneA.reset();
}

void CRGBImage::Create(int format, int width, int height) {
  FreeBuffers();
  Width = width;
  Height = height;
  Format = format;
  const long long pixels = static_cast<long long>(width) * height;
  bool allocated = true;
  if (format == RGBA32NI || format == RGB24NI) {
    PlaneR = Allocate(pixels);
    PlaneG = Allocate(pixels);
    PlaneB = Allocate(pixels);
    allocated = PlaneR && PlaneG && PlaneB;
    if (format == RGBA32NI) {
      PlaneA = Allocate(pixels);
      allocated = allocated && PlaneA;
    }
  } else if (InterleavedBytes(format) > 0) {
    Data = Allocate(pixels * InterleavedBytes(format));
    allocated = Data != nullptr;
  }
  if (!allocated) {
    // No memory (or a negative size): an empty image rather than one
    // whose buffers do not match its format.
    FreeBuffers();
    Width = Height = Format = 0;
    return;
  }
  if (format == RGB8I) Set8BitRGBPalette();
  Clear();
}

void CRGBImage::Clear() {
  const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  if (Format == RGBA32NI || Format == RGB24NI) {
    // A released plane (FreeBuffers keeps the format) is skipped.
    for (Buffer* plane : {&PlaneR, &PlaneG, &PlaneB, &PlaneA})
      if (*plane && (plane != &PlaneA || Format == RGBA32NI)) std::memset(plane->get(), 0, pixels);
  } else if (InterleavedBytes(Format) > 0 && Data) {
    std::memset(Data.get(), 0, pixels * static_cast<std::size_t>(InterleavedBytes(Format)));
  }
}

void CRGBImage::ConvertTo(int format) {
  if (format == Format) return;
  if (Format == RGBA32NI && format == RGB24NI) {
    PlaneA.reset();
    Format = RGB24NI;
    return;
  }
  if (Format == RGB24NI && format == RGBA32NI) {
    Buffer alpha = Allocate(static_cast<long long>(Width) * Height);
    if (!alpha) return;
    PlaneA = std::move(alpha);
    Format = RGBA32NI;
    return;
  }
  ConvertToRGBA32I();
  switch (format) {
    case RGBA32NI:
      ConvertToRGBA32NI();
      break;
    case RGB24I:
      ConvertToRGB24I();
      break;
    case RGB24NI:
      ConvertToRGB24NI();
      break;
    case RGB16I:
      ConvertToRGB16I();
      break;
    case RGB8I:
      ConvertToRGB8I();
      break;
    case Palette8:
      ConvertToPalette8();
      break;
    default:
      break;
  }
}

void CRGBImage::ConvertToRGBA32I() {
  if (Format != RGBA32NI && Format != RGB24I && Format != RGB24NI && Format != RGB16I &&
      Format != RGB8I) {
    std::printf("CRGBImage::ConvertToRGBA32I() - format not implemented yet (%i)!\n", Format);
    std::fflush(stdout);
    return;
  }
  // After FreeBuffers the format stays but there is nothing to convert.
  const bool planar = Format == RGBA32NI || Format == RGB24NI;
  if (planar ? !(PlaneR && PlaneG && PlaneB && (Format != RGBA32NI || PlaneA)) : !Data) return;
  const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  Buffer converted = Allocate(static_cast<long long>(pixels) * 4);
  if (!converted) return;
  std::uint8_t* out = converted.get();
  for (std::size_t i = 0; i < pixels; ++i, out += 4) {
    switch (Format) {
      case RGBA32NI:
        out[0] = PlaneB[i];
        out[1] = PlaneG[i];
        out[2] = PlaneR[i];
        out[3] = PlaneA[i];
        break;
      case RGB24I:
        out[0] = Data[i * 3];
        out[1] = Data[i * 3 + 1];
        out[2] = Data[i * 3 + 2];
        break;
      case RGB24NI:
        out[0] = PlaneB[i];
        out[1] = PlaneG[i];
        out[2] = PlaneR[i];
        break;
      case RGB16I: {
        const unsigned v = ReadLe16(&Data[i * 2]);
        out[0] = static_cast<std::uint8_t>((v & 0x1F) << 3);
        out[1] = static_cast<std::uint8_t>((v & 0x07E0) >> 3);
        out[2] = static_cast<std::uint8_t>((v & 0xF800) >> 8);
        break;
      }
      case RGB8I: {
        // Blue takes bits 0..2 and shares bit 2 with green.
        const unsigned b = Data[i];
        out[0] = static_cast<std::uint8_t>((b & 0x07) << 5);
        out[1] = static_cast<std::uint8_t>((b & 0x1C) << 2);
        out[2] = static_cast<std::uint8_t>(b & 0xE0);
        break;
      }
      default:
        break;
    }
  }
  FreeBuffers();
  Data = std::move(converted);
  Format = RGBA32I;
}

void CRGBImage::Set8BitRGBPalette() {
  std::fputs("CRGBImage::Set8BitRGBPalette() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToRGBA32NI() {
  std::fputs("CRGBImage::ConvertToRGBA32NI() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToRGB24I() {
  std::fputs("CRGBImage::ConvertToRGB24I() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToRGB24NI() {
  std::fputs("CRGBImage::ConvertToRGB24NI() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToRGB16I() {
  std::fputs("CRGBImage::ConvertToRGB16I() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToRGB8I() {
  std::fputs("CRGBImage::ConvertToRGB8I() - Not implemented yet\n", stderr);
}
void CRGBImage::ConvertToPalette8() {
  std::fputs("CRGBImage::ConvertToPalette8() - Not implemented yet\n", stderr);
}

void CRGBImage::LoadFile(const char* path) {
  const FileHandle file = OpenRegularForReading(path);
  if (!file) return;
  // The pixel data may not need more bytes than the file has after its
  // header; the size is known before anything is allocated.
  const std::int64_t fileSize = FileLength(file.get());
  std::uint8_t header[18];
  if (fileSize < 18 || std::fread(header, 1, 18, file.get()) != 18) return;
  const int width = ReadLe16(&header[12]);
  const int height = ReadLe16(&header[14]);
  const int bitsPerPixel = header[16];
  const long long pixels = static_cast<long long>(width) * height;
  const long long dataSize = pixels * bitsPerPixel / 8;
  const bool wide = bitsPerPixel == 24 || bitsPerPixel == 32;
  // The last pixel's bytes must lie inside the data: 3 for the 24- and
  // 32-bit depths, 2 for every other depth (which is read as 16 bits).
  const long long needed = pixels == 0 ? 0 : (pixels - 1) * bitsPerPixel / 8 + (wide ? 3 : 2);
  if (needed > dataSize || dataSize > fileSize - 18) return;
  Buffer data = Allocate(dataSize);
  if (!data || std::fread(data.get(), 1, static_cast<std::size_t>(dataSize), file.get()) !=
                   static_cast<std::size_t>(dataSize))
    return;

  CRGBImage loaded;
  loaded.Create(wide ? RGBA32I : RGB16I, width, height);
  if (loaded.Format == 0) return;
  std::uint8_t* out = loaded.Data.get();
  for (int t = 0; t < height; ++t) {
    const long long fileRow = height - 1 - t;  // the file stores rows bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &data[(fileRow * width + x) * bitsPerPixel / 8];
      if (wide) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = 0;
        out += 4;
      } else {
        // 5:5:5 to 5:6:5: red and the upper four green bits move up
        // one; the two low green bits of the result are 0 and the
        // top bit of the file pixel is dropped.
        const unsigned v = ReadLe16(p);
        const unsigned pixel = ((v & 0xFFC0) << 1 | (v & 0x1F)) & 0xFFFF;
        out[0] = static_cast<std::uint8_t>(pixel);
        out[1] = static_cast<std::uint8_t>(pixel >> 8);
        out += 2;
      }
    }
  }
  FreeBuffers();
  Width = loaded.Width;
  Height = loaded.Height;
  Format = loaded.Format;
  Data = std::move(loaded.Data);
}
