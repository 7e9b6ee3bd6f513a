// The image container: creation per format, conversions and their
// messages, and the picture file loader including damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "images/RGBImage.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The value is put together low byte first, so the result does not depend on the host's byte order
// or on the alignment of the data.
std::uint16_t Pixel16At(const CRGBImage& image, int i) {
  const std::uint8_t* p = image.GetData() + i * 2;
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Builds the 18-byte TGA header for type 2, uncompressed true colour. Width and height are stored
// low byte first. The bytes left at zero mean no id text and no colour map, so pixel data follows
// directly at offset 18.
Bytes Header(int width, int height, int bits) {
  Bytes h(18, 0);
  h[2] = 2;
  h[12] = static_cast<std::uint8_t>(width);
  h[13] = static_cast<std::uint8_t>(width >> 8);
  h[14] = static_cast<std::uint8_t>(height);
  h[15] = static_cast<std::uint8_t>(height >> 8);
  h[16] = static_cast<std::uint8_t>(bits);
  return h;
}

class ImageFile : public testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is returned. Every call replaces the same file.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path_;
  }
  // Must stay declared before path_, whose initialiser uses it. Members are built in the order of
  // declaration.
  CTempDir dir_{"image"};
  std::string path_ = dir_ / "picture.tga";
};

TEST(RGBImage, StartsEmpty) {
  CRGBImage image;
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_EQ(image.GetFormat(), 0);
  EXPECT_EQ(image.GetData(), nullptr);
  EXPECT_EQ(image.IsInterleaved(), 1);
}

TEST(RGBImage, CreateAllocatesTheBuffersOfEachFormat) {
  struct Case {
    int Format;
    // Bytes per pixel of the interleaved buffer, 0 where the format has none. Planes counts the
    // separate one-byte planes. The unknown format 9 has neither, yet its size and number are
    // still recorded and it counts as interleaved.
    int DataBytes;
    int Planes;
  };
  for (Case c : {Case{1, 4, 0}, Case{2, 0, 4}, Case{3, 3, 0}, Case{4, 0, 3}, Case{5, 2, 0},
                 Case{7, 1, 0}, Case{9, 0, 0}}) {
    CRGBImage image;
    image.Create(c.Format, 5, 3);
    EXPECT_EQ(image.GetFormat(), c.Format);
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.IsInterleaved(), c.Planes == 0 ? 1 : 0);
    EXPECT_EQ(image.GetData() != nullptr, c.DataBytes > 0) << c.Format;
    // 5 x 3 gives 15 pixels, and a new buffer must be zero throughout.
    for (int i = 0; i < 15 * c.DataBytes; ++i) ASSERT_EQ(image.GetData()[i], 0);
    EXPECT_EQ(image.GetPlaneR() != nullptr, c.Planes > 0);
    EXPECT_EQ(image.GetPlaneA() != nullptr, c.Planes == 4);
  }
}

TEST(RGBImage, DiscTextureFormat) {
  CRGBImage image;
  image.Create(RGB16I, 128, 256);
  EXPECT_EQ(image.GetFormat(), 5);
  EXPECT_EQ(image.IsInterleaved(), 1);
  // 128 x 256 pixels of 2 bytes are 65536 bytes.
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(image.GetData()[i], 0);
}

TEST(RGBImage, Create8BitPrintsThePaletteLineOnce) {
  CRGBImage image;
  testing::internal::CaptureStderr();
  image.Create(RGB8I, 7, 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CRGBImage::Set8BitRGBPalette() - Not implemented yet\n");
  ASSERT_NE(image.GetData(), nullptr);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(image.GetData()[i], 0);
}

TEST(RGBImage, NegativeSizeGivesAnEmptyImage) {
  CRGBImage image;
  image.Create(RGB16I, -4, 10);
  EXPECT_EQ(image.GetFormat(), 0);
  EXPECT_EQ(image.GetData(), nullptr);
}

TEST(RGBImage, FreeBuffersKeepsSizeAndFormat) {
  CRGBImage image;
  image.Create(RGBA32NI, 2, 2);
  image.FreeBuffers();
  EXPECT_EQ(image.GetFormat(), 2);
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetPlaneR(), nullptr);
  image.Clear();  // nothing left to clear, and no crash
  // With the planes gone there is nothing to convert from, so the image must keep its old format
  // and not claim one it has no data for.
  image.ConvertTo(RGBA32I);
  EXPECT_EQ(image.GetFormat(), 2);
}

TEST(RGBImage, ConvertFrom16BitGoesTo32BitAndPrintsTheMissingStep) {
  CRGBImage image;
  image.Create(RGB16I, 2, 1);
  // Sets the first pixel to 0xFFFF. The 5-bit fields move up by 3 to give 0xF8 and the 6-bit field
  // moves up by 2 to give 0xFC, with the low bits left zero. The second pixel stays 0.
  image.GetData()[0] = 0xFF;
  image.GetData()[1] = 0xFF;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  image.ConvertTo(RGB24I);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CRGBImage::ConvertToRGB24I() - Not implemented yet\n");
  // ConvertTo first brings the image to RGBA32I and then tries the requested format. As that
  // second step only prints its line, the image stays in the 32-bit form.
  ASSERT_EQ(image.GetFormat(), RGBA32I);
  const std::uint8_t* p = image.GetData();
  EXPECT_EQ((Bytes{p, p + 8}), (Bytes{0xF8, 0xFC, 0xF8, 0, 0, 0, 0, 0}));
}

TEST(RGBImage, ConvertFrom32BitPrintsBothLinesAndKeepsPixels) {
  CRGBImage image;
  image.Create(RGBA32I, 1, 1);
  image.GetData()[0] = 1;
  image.GetData()[3] = 9;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  image.ConvertTo(RGB24I);
  // The first step has no case for an image already in format 1, so it reports that on stdout. The
  // second step reports on stderr, which is why both streams are captured.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CRGBImage::ConvertToRGBA32I() - format not implemented yet (1)!\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CRGBImage::ConvertToRGB24I() - Not implemented yet\n");
  EXPECT_EQ(image.GetFormat(), RGBA32I);
  EXPECT_EQ(image.GetData()[0], 1);
  EXPECT_EQ(image.GetData()[3], 9);
}

TEST(RGBImage, EveryMissingConversionHasItsLine) {
  struct Case {
    int Format;
    const char* Line;
  };
  // The source is RGB24I, which the first step can convert, so stderr holds just the line of the
  // second step. Target 1 is reached after the first step and 12 is unknown, so neither prints
  // there. Every case ends in RGBA32I.
  for (Case c : {Case{2, "CRGBImage::ConvertToRGBA32NI() - Not implemented yet\n"},
                 Case{4, "CRGBImage::ConvertToRGB24NI() - Not implemented yet\n"},
                 Case{5, "CRGBImage::ConvertToRGB16I() - Not implemented yet\n"},
                 Case{6, "CRGBImage::ConvertToRGB8I() - Not implemented yet\n"},
                 Case{7, "CRGBImage::ConvertToPalette8() - Not implemented yet\n"}, Case{1, ""},
                 Case{12, ""}}) {
    CRGBImage image;
    image.Create(RGB24I, 1, 1);
    testing::internal::CaptureStderr();
    image.ConvertTo(c.Format);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Line);
    EXPECT_EQ(image.GetFormat(), RGBA32I);
  }
}

TEST(RGBImage, ConvertToRGBA32IFromEachFormat) {
  struct Case {
    int Format;
    Bytes Pixel;
    Bytes Expected;
  };
  // Interleaved sources give their bytes, planar ones one byte per plane
  // in the order R, G, B(, A).
  for (const Case& c :
       {Case{3, {1, 2, 3}, {1, 2, 3, 0}}, Case{5, {0x1F, 0x00}, {0xF8, 0, 0, 0}},
        Case{5, {0xE0, 0x07}, {0, 0xFC, 0, 0}}, Case{5, {0x00, 0xF8}, {0, 0, 0xF8, 0}},
        Case{6, {0xFF}, {0xE0, 0x70, 0xE0, 0}}, Case{6, {0x04}, {0x80, 0x10, 0, 0}},
        Case{2, {10, 20, 30, 40}, {30, 20, 10, 40}}, Case{4, {10, 20, 30}, {30, 20, 10, 0}}}) {
    CRGBImage image;
    // Creating the 8-bit format prints the palette line, which is swallowed here because another
    // test checks it.
    testing::internal::CaptureStderr();
    image.Create(c.Format, 1, 1);
    testing::internal::GetCapturedStderr();
    if (image.IsInterleaved()) {
      std::copy(c.Pixel.begin(), c.Pixel.end(), image.GetData());
    } else {
      image.GetPlaneR()[0] = c.Pixel[0];
      image.GetPlaneG()[0] = c.Pixel[1];
      image.GetPlaneB()[0] = c.Pixel[2];
      // Format 4 has no alpha plane, so writing to it would go through a null pointer.
      if (c.Format == 2) image.GetPlaneA()[0] = c.Pixel[3];
    }
    image.ConvertToRGBA32I();
    ASSERT_EQ(image.GetFormat(), RGBA32I);
    // The planes must be released once their contents are in the interleaved buffer.
    EXPECT_EQ(image.GetPlaneR(), nullptr);
    const std::uint8_t* p = image.GetData();
    EXPECT_EQ((Bytes{p, p + 4}), c.Expected) << c.Format;
  }
}

TEST(RGBImage, ConvertToRGBA32IOnUnknownFormatsPrintsAndKeeps) {
  // Format 7 does have a buffer, but this conversion has no case for it, so it is treated like the
  // unknown formats: the number is printed and the image is kept.
  for (int format : {0, 7, 8}) {
    CRGBImage image;
    image.Create(format, 1, 1);
    testing::internal::CaptureStdout();
    image.ConvertToRGBA32I();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CRGBImage::ConvertToRGBA32I() - format not implemented yet (" +
                  std::to_string(format) + ")!\n");
    EXPECT_EQ(image.GetFormat(), format);
  }
}

TEST(RGBImage, PlanarSwitchDropsAndAddsTheAlphaPlane) {
  CRGBImage image;
  image.Create(RGBA32NI, 2, 1);
  image.GetPlaneR()[1] = 7;
  image.GetPlaneA()[0] = 5;
  image.ConvertTo(RGB24NI);
  EXPECT_EQ(image.GetFormat(), 4);
  EXPECT_EQ(image.GetPlaneA(), nullptr);
  EXPECT_EQ(image.GetPlaneR()[1], 7);
  // The colour planes are carried over both ways, but the alpha plane is a new zeroed one. The 5
  // stored earlier is lost, while the 7 in the red plane survives.
  image.ConvertTo(RGBA32NI);
  EXPECT_EQ(image.GetFormat(), 2);
  ASSERT_NE(image.GetPlaneA(), nullptr);
  EXPECT_EQ(image.GetPlaneA()[0], 0);
  EXPECT_EQ(image.GetPlaneA()[1], 0);
  EXPECT_EQ(image.GetPlaneR()[1], 7);
}

TEST_F(ImageFile, TwentyFourBitRowsComeBottomUp) {
  Bytes file = Header(2, 2, 24);
  // File rows, bottom first: P Q, then R S.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) file.push_back(v);
  CRGBImage image;
  image.LoadFile(Write(file).c_str());
  ASSERT_EQ(image.GetFormat(), RGBA32I);
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetHeight(), 2);
  const std::uint8_t* p = image.GetData();
  // The row stored last in the file, 7 to 12, becomes the top row in memory, and every 3-byte
  // pixel gains a zero fourth byte.
  EXPECT_EQ((Bytes{p, p + 16}), (Bytes{7, 8, 9, 0, 10, 11, 12, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST_F(ImageFile, ThirtyTwoBitDropsTheFourthByte) {
  Bytes file = Header(1, 1, 32);
  for (std::uint8_t v : {1, 2, 3, 4}) file.push_back(v);
  CRGBImage image;
  image.LoadFile(Write(file).c_str());
  ASSERT_EQ(image.GetFormat(), RGBA32I);
  const std::uint8_t* p = image.GetData();
  EXPECT_EQ((Bytes{p, p + 4}), (Bytes{1, 2, 3, 0}));
}

TEST_F(ImageFile, SixteenBitPixelsMoveTo565) {
  Bytes file = Header(3, 1, 16);
  for (std::uint8_t v : {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x00}) file.push_back(v);
  CRGBImage image;
  image.LoadFile(Write(file).c_str());
  ASSERT_EQ(image.GetFormat(), RGB16I);
  EXPECT_EQ(Pixel16At(image, 0), 0xFF9F);
  EXPECT_EQ(Pixel16At(image, 1), 0xFF9F);  // the top bit is dropped
  // The low five bits have the same place in both layouts, so this value passes through unchanged.
  EXPECT_EQ(Pixel16At(image, 2), 0x001F);
}

TEST_F(ImageFile, ExtraBytesAfterTheDataAreIgnored) {
  Bytes file = Header(1, 1, 16);
  // One 16-bit pixel needs two bytes; 0xAA and 0xBB lie past it.
  for (std::uint8_t v : {0x1F, 0x00, 0xAA, 0xBB}) file.push_back(v);
  CRGBImage image;
  image.LoadFile(Write(file).c_str());
  ASSERT_EQ(image.GetFormat(), RGB16I);
  EXPECT_EQ(Pixel16At(image, 0), 0x001F);
}

// Missing files, short headers, data the file cannot hold and depths whose
// last pixel would be read past the data all leave the image as it was.
TEST_F(ImageFile, DamagedFilesLeaveTheImageUnchanged) {
  Bytes shortData = Header(4, 4, 24);
  // 4 x 4 pixels of 3 bytes need 48 bytes, so this file is one byte short.
  shortData.resize(18 + 47);
  // The header asks for about 17 billion bytes, more than 32 bits can count, so the size check has
  // to work in a wider type. The file itself holds 64 bytes.
  Bytes huge = Header(65535, 65535, 32);
  huge.resize(64);
  Bytes eightBit = Header(2, 2, 8);
  eightBit.resize(18 + 4);
  // At depth 0 the pixel data comes to zero bytes, so a check of the file length alone would let
  // this header through.
  Bytes noDepth = Header(3, 3, 0);
  for (const Bytes& file : {Bytes(10, 0), Bytes{}, shortData, huge, eightBit, noDepth}) {
    CRGBImage image;
    image.Create(RGB16I, 3, 2);
    // A marker in the last of the three pixels of the first row. It shows that the old buffer was
    // kept and not replaced by a new one of the same size.
    image.GetData()[5] = 42;
    image.LoadFile(Write(file).c_str());
    EXPECT_EQ(image.GetFormat(), RGB16I);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetData()[5], 42);
  }
  CRGBImage image;
  image.LoadFile("/nonexistent/zolvi/picture.tga");
  EXPECT_EQ(image.GetFormat(), 0);
  // Neither a directory nor a pipe is read (a pipe without a writer would
  // wait for ever).
  std::filesystem::create_directory(dir_ / "folder.tga");
  ASSERT_EQ(mkfifo((dir_ / "pipe.tga").c_str(), 0600), 0);
  for (const char* name : {"folder.tga", "pipe.tga"}) {
    image.LoadFile((dir_ / name).c_str());
    EXPECT_EQ(image.GetFormat(), 0) << name;
  }
}

TEST_F(ImageFile, EmptyPictureLoads) {
  CRGBImage image;
  image.Create(RGB16I, 3, 2);
  // A width of 0 needs no pixel data, so the header alone is a complete file. Unlike the damaged
  // files, it replaces the earlier 3 x 2 image.
  image.LoadFile(Write(Header(0, 5, 24)).c_str());
  EXPECT_EQ(image.GetFormat(), RGBA32I);
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 5);
}

}  // namespace
