/*
 * Turns pictures of one palette index per byte into PNG files and back. Writing encodes the whole
 * picture in memory and then hands the bytes to the shared file writer, while reading streams from
 * the file straight into the caller's buffer. In both directions libpng reports errors by jumping
 * back to the setjmp point, where its structures are released.
 */
#include "display/host/png.h"

#include <png.h>

#include <cstdio>

#include "private/outputs.h"

namespace display {

namespace {
// The window's palette, so that a window and a screenshot cannot disagree.
const std::array<png_color, 16> palette = [] {
  std::array<png_color, 16> colours{};
  // Red is taken from bit 16 up, and the casts keep the low eight bits: 0x123456 becomes 0x12,
  // 0x34, 0x56.
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<png_byte>(palette_rgb[i] >> 16), static_cast<png_byte>(palette_rgb[i] >> 8),
                  static_cast<png_byte>(palette_rgb[i])};
  return colours;
}();
}  // namespace

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Must be passed although it does nothing: given a null, libpng would use its own flush, which
// takes the io pointer for a FILE*.
void no_flush(png_structp) {}

}  // namespace

bool encode_png(const std::uint8_t* pixels, int width, int height, std::string& bytes) {
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Reached a second time, with a nonzero value, when a libpng call below fails; bytes may then
  // hold part of a picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, append_bytes, no_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), 16);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row) png_write_row(png, const_cast<png_bytep>(pixels + row * width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write_png(const std::string& path, const Pixels& pixels, std::string& error) {
  return write_png(path, pixels.data(), screen_width, screen_height, error);
}

bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height, std::string& error) {
  std::string bytes, reason;
  // Encoding comes first, so a failure here leaves an older file at path untouched.
  if (!encode_png(pixels, width, height, bytes)) reason = "the picture could not be encoded";
  if (reason.empty() && detail::write_whole_file(path, bytes, reason)) return true;
  error = "cannot write screenshot " + detail::shown_name(path) + ": " + reason;
  return false;
}

bool read_png(const std::string& path, Pixels& pixels, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "bad PNG " + path;
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Checked before any row is read: the buffer has room for exactly this size at one byte per
  // pixel. The file's own colours are not compared.
  if (png_get_image_width(png, info) != screen_width || png_get_image_height(png, info) != screen_height ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "not a 640 x 480 palette PNG: " + path;
    return false;
  }
  for (int row = 0; row < screen_height; ++row) png_read_row(png, pixels.data() + row * screen_width, nullptr);
  // Damage after the last row still fails the read here, with pixels already overwritten.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

}  // namespace display
