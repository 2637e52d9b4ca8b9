// The functions of libpng and giflib that screenshots and recordings call.
// Where the build makes the image module (fractal-screens-images.so), they
// come from it, loaded the first time a picture is written or read: a run
// that writes none never loads libpng, giflib or zlib, a fifth of a
// headless start (docs/performance.md). Elsewhere the programs link them.
// Internal to the display library.
#pragma once

#include <png.h>

#include <string>

#if HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace display::detail {

struct ImageLibraries {
  decltype(&::png_create_write_struct) png_create_write_struct;
  decltype(&::png_create_read_struct) png_create_read_struct;
  decltype(&::png_create_info_struct) png_create_info_struct;
  decltype(&::png_destroy_write_struct) png_destroy_write_struct;
  decltype(&::png_destroy_read_struct) png_destroy_read_struct;
  decltype(&::png_set_longjmp_fn) png_set_longjmp_fn;
  decltype(&::png_set_write_fn) png_set_write_fn;
  decltype(&::png_get_io_ptr) png_get_io_ptr;
  decltype(&::png_set_IHDR) png_set_IHDR;
  decltype(&::png_set_PLTE) png_set_PLTE;
  decltype(&::png_write_info) png_write_info;
  decltype(&::png_write_row) png_write_row;
  decltype(&::png_write_end) png_write_end;
  decltype(&::png_init_io) png_init_io;
  decltype(&::png_read_info) png_read_info;
  decltype(&::png_get_image_width) png_get_image_width;
  decltype(&::png_get_image_height) png_get_image_height;
  decltype(&::png_get_color_type) png_get_color_type;
  decltype(&::png_get_bit_depth) png_get_bit_depth;
  decltype(&::png_read_row) png_read_row;
  decltype(&::png_read_end) png_read_end;
#if HAVE_GIFLIB
  decltype(&::EGifOpen) EGifOpen;
  decltype(&::EGifCloseFile) EGifCloseFile;
  decltype(&::EGifSetGifVersion) EGifSetGifVersion;
  decltype(&::EGifPutScreenDesc) EGifPutScreenDesc;
  decltype(&::EGifPutExtension) EGifPutExtension;
  decltype(&::EGifPutExtensionLeader) EGifPutExtensionLeader;
  decltype(&::EGifPutExtensionBlock) EGifPutExtensionBlock;
  decltype(&::EGifPutExtensionTrailer) EGifPutExtensionTrailer;
  decltype(&::EGifGCBToExtension) EGifGCBToExtension;
  decltype(&::EGifPutImageDesc) EGifPutImageDesc;
  decltype(&::EGifPutLine) EGifPutLine;
  decltype(&::GifMakeMapObject) GifMakeMapObject;
  decltype(&::GifFreeMapObject) GifFreeMapObject;
  decltype(&::GifErrorString) GifErrorString;
#endif
};

// The functions, or nullptr with a one-line reason when the image module
// cannot be loaded.
const ImageLibraries* image_libraries(std::string& error);

}  // namespace display::detail

// The image module's entry point: the libraries' functions as it links them.
extern "C" const display::detail::ImageLibraries* fractal_screens_image_libraries();
