#pragma once
// The fingerprint of one presented frame: SHA-256 of its 64,000 pixels as
// 16-bit little-endian words, rows top to bottom, in lowercase hex. The same
// on every machine, whatever its byte order, so that a recording and a page
// in a browser can be compared frame for frame.
#include <string>

#include "images/Pixel.h"

std::string FrameHash(const Pixel16* frame);
