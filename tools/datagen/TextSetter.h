#pragma once
// Sets lines of text with FreeType into coverage masks.
#include <memory>
#include <string>

#include "Canvas.h"

namespace datagen {

// Where the project's fonts are found (Debian's fonts-dejavu-core).
std::string DefaultFontDir();

class CTextSetter {
 public:
  CTextSetter();
  ~CTextSetter();
  CTextSetter(const CTextSetter&) = delete;
  CTextSetter& operator=(const CTextSetter&) = delete;

  // Loads a font file; false with a message in Error() when it cannot.
  bool Open(const std::string& path);
  const std::string& Error() const { return error_; }

  // Size in pixels per em; xScale below 1 narrows the letters.
  void SetSize(int pixels, double xScale = 1.0);
  // Advance width of the line in pixels (kerning included).
  int Measure(const std::u32string& text) const;
  // Height above the baseline of a capital letter, in pixels.
  int CapHeight() const;
  // Adds the line's coverage to the mask with its baseline at y and its
  // left edge at x; extra letter spacing in pixels.
  void Draw(Mask& mask, const std::u32string& text, int x, int y, int spacing = 0) const;
  int MeasureSpaced(const std::u32string& text, int spacing) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// Decodes UTF-8 (the source files' encoding) into code points.
std::u32string Utf32(const std::string& utf8);

}  // namespace datagen
