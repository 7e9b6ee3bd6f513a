#pragma once
// A small image container: size, pixel format and the pixel memory of that
// format, either one interleaved buffer or one byte plane per channel.
#include <cstdint>
#include <memory>

// Pixel format codes; a final I means interleaved (all channels of a pixel
// together in Data), NI one plane per channel.
enum ImageFormat : int {
  RGBA32I = 1,   // Data: blue, green, red, alpha
  RGBA32NI = 2,  // PlaneR, PlaneG, PlaneB, PlaneA
  RGB24I = 3,    // Data: blue, green, red
  RGB24NI = 4,   // PlaneR, PlaneG, PlaneB
  RGB16I = 5,    // Data: one Pixel16 (5:6:5)
  RGB8I = 6,     // Data: one byte of packed red, green, blue
  Palette8 = 7,  // Data: one palette index
};

class CRGBImage {
 public:
  CRGBImage() = default;
  ~CRGBImage() { FreeBuffers(); }
  CRGBImage(const CRGBImage&) = delete;
  CRGBImage& operator=(const CRGBImage&) = delete;

  void FreeBuffers();
  void Create(int format, int width, int height);
  void Clear();
  void ConvertTo(int format);
  void ConvertToRGBA32I();

  // Declared conversions that are not there yet: each only says so on
  // standard error.
  void Set8BitRGBPalette();
  void ConvertToRGBA32NI();
  void ConvertToRGB24I();
  void ConvertToRGB24NI();
  void ConvertToRGB16I();
  void ConvertToRGB8I();
  void ConvertToPalette8();

  int IsInterleaved() const { return IsInterleavedFormat(Format); }
  static int IsInterleavedFormat(int format) {
    return (format == RGBA32NI || format == RGB24NI) ? 0 : 1;
  }

  int GetWidth() const { return Width; }
  int GetHeight() const { return Height; }
  int GetFormat() const { return Format; }
  std::uint8_t* GetData() const { return Data.get(); }
  std::uint8_t* GetPlaneR() const { return PlaneR.get(); }
  std::uint8_t* GetPlaneG() const { return PlaneG.get(); }
  std::uint8_t* GetPlaneB() const { return PlaneB.get(); }
  std::uint8_t* GetPlaneA() const { return PlaneA.get(); }

  // Loads an uncompressed picture with an 18-byte TGA-style header, rows
  // bottom to top. On any failure (missing file, not a regular file, short
  // or inconsistent file, no memory) the image is left unchanged.
  void LoadFile(const char* path);

 private:
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Format = 0;
  std::unique_ptr<std::uint8_t[]> Data;
  std::unique_ptr<std::uint8_t[]> PlaneR;
  std::unique_ptr<std::uint8_t[]> PlaneG;
  std::unique_ptr<std::uint8_t[]> PlaneB;
  std::unique_ptr<std::uint8_t[]> PlaneA;
};
