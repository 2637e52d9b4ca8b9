/*
 * Turns 8-bit palette pixels into a PNG in memory, writes it out as a whole file, and reads such a
 * picture back. The libpng functions come from the table that detail::image_libraries hands over,
 * so encoding and reading fail when there is none. An error inside libpng arrives as a longjmp to
 * the setjmp in encode_png or read_png, which frees the structs and returns false.
 */
#include "display/host/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "private/image_libraries.h"
#include "private/outputs.h"

namespace display {

namespace {
// The window's palette, so that a window and a screenshot cannot disagree.
const std::array<png_color, 16> palette = [] {
  std::array<png_color, 16> colours{};
  // Red is in the high byte, and each cast keeps the low 8 bits: 0x123456 gives 0x12, 0x34, 0x56.
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<png_byte>(palette_rgb[i] >> 16), static_cast<png_byte>(palette_rgb[i] >> 8),
                  static_cast<png_byte>(palette_rgb[i])};
  return colours;
}();
}  // namespace

namespace {

// The library's own jump buffer, as png_jmpbuf gives it.
std::jmp_buf& jump_buffer(const detail::ImageLibraries& lib, png_structp png) {
  return *lib.png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
}

// Called by libpng, so with its functions loaded.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  std::string no_error;
  const detail::ImageLibraries& lib = *detail::image_libraries(no_error);
  // The io pointer is the string that encode_png gave to png_set_write_fn; libpng hands over the
  // file in pieces, in order.
  static_cast<std::string*>(lib.png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// With a null flush function libpng would use its own, which takes the io pointer for a FILE.
void no_flush(png_structp) {}

}  // namespace

bool encode_png(const std::uint8_t* pixels, int width, int height, std::string& bytes) {
  bytes.clear();
  std::string error;
  const detail::ImageLibraries* loaded = detail::image_libraries(error);
  if (!loaded) return false;
  const detail::ImageLibraries& lib = *loaded;
  png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? lib.png_create_info_struct(png) : nullptr;
  // A null png leaves info null, so jump_buffer is not reached with it. Both pointers are set
  // before setjmp and stay unchanged until destroyed, so they still hold after a jump.
  if (!info || setjmp(jump_buffer(lib, png))) {
    lib.png_destroy_write_struct(&png, &info);
    return false;
  }
  lib.png_set_write_fn(png, &bytes, append_bytes, no_flush);
  lib.png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.png_set_PLTE(png, info, palette.data(), 16);
  lib.png_write_info(png, info);
  for (int row = 0; row < height; ++row) lib.png_write_row(png, const_cast<png_bytep>(pixels + row * width));
  lib.png_write_end(png, info);
  lib.png_destroy_write_struct(&png, &info);
  return true;
}

bool write_png(const std::string& path, const Pixels& pixels, std::string& error) {
  return write_png(path, pixels.data(), screen_width, screen_height, error);
}

// The picture is encoded in full before the file is touched, so a failed encoding leaves an old
// file as it was.
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height, std::string& error) {
  std::string bytes, reason;
  if (!detail::image_libraries(reason)) {
    // The module's reason stands.
  } else if (!encode_png(pixels, width, height, bytes)) {
    reason = "the picture could not be encoded";
  }
  if (reason.empty() && detail::write_whole_file(path, bytes, reason)) return true;
  error = "cannot write screenshot " + detail::shown_name(path) + ": " + reason;
  return false;
}

bool read_png(const std::string& path, Pixels& pixels, std::string& error) {
  std::string reason;
  const detail::ImageLibraries* loaded = detail::image_libraries(reason);
  if (!loaded) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  const detail::ImageLibraries& lib = *loaded;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  png_structp png = lib.png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? lib.png_create_info_struct(png) : nullptr;
  if (!info || setjmp(jump_buffer(lib, png))) {
    lib.png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "bad PNG " + path;
    return false;
  }
  lib.png_init_io(png, file);
  lib.png_read_info(png, info);
  // Rows go straight into pixels, one byte a pixel and screen_width bytes apart, so a wider or
  // deeper picture would write past its row.
  if (lib.png_get_image_width(png, info) != screen_width || lib.png_get_image_height(png, info) != screen_height ||
      lib.png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || lib.png_get_bit_depth(png, info) != 8) {
    lib.png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "not a 640 x 480 palette PNG: " + path;
    return false;
  }
  for (int row = 0; row < screen_height; ++row) lib.png_read_row(png, pixels.data() + row * screen_width, nullptr);
  // Damage after the last row still jumps to the error branch above, though pixels is overwritten
  // by then.
  lib.png_read_end(png, nullptr);
  lib.png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

}  // namespace display
