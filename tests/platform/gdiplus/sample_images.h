// Small pictures for tests: a complete 3 x 2 PNG as an encoder writes it, and the headers of
// the other formats with a chosen size.
#pragma once

#include <string>

namespace gdiplus_test {

inline const std::string kPng3x2(
    "\x89PNG\r\n\x1A\n"
    "\x00\x00\x00\x0D"
    "IHDR"
    "\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00\x00\x00"
    "\x12\x16\xF1\x4D"
    "\x00\x00\x00\x10"
    "IDAT"
    "\x78\x9C\x63\xF8\xCF\xC0\x00\x41\x0C\x70\x16\x00\x41\xD2\x05\xFB"
    "\x87\xF0\xB9\x48"
    "\x00\x00\x00\x00"
    "IEND"
    "\xAE\x42\x60\x82",
    73);

inline std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
inline std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
inline std::string Be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

inline std::string Gif(unsigned width, unsigned height) {
  return "GIF89a" + Le16(width) + Le16(height) + std::string(3, '\0');
}

inline std::string Bmp(int width, int height) {
  return "BM" + Le32(70) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<unsigned>(width)) +
         Le32(static_cast<unsigned>(height)) + Le16(1) + Le16(24) + std::string(24, '\0');
}

// An application segment before the frame, as cameras write them.
inline std::string Jpeg(unsigned width, unsigned height) {
  return std::string("\xFF\xD8\xFF\xE0", 4) + Be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
         std::string("\xFF\xC0", 2) + Be16(11) + "\x08" + Be16(height) + Be16(width) +
         std::string("\x01\x01\x11\x00", 4);
}

inline std::string TiffLittleEndian(unsigned width, unsigned height) {
  return std::string("II*\0", 4) + Le32(8) + Le16(2) + Le16(256) + Le16(3) + Le32(1) + Le16(width) + Le16(0) +
         Le16(257) + Le16(4) + Le32(1) + Le32(height) + Le32(0);
}

}  // namespace gdiplus_test
