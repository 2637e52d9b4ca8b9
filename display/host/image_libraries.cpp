// The table of libpng's and giflib's functions: the image module's entry
// point, or, where the programs link the libraries, the table itself.
#include "private/image_libraries.h"

// Entries match the fields of ImageLibraries by position, so the two lists must change together,
// the giflib part under the same HAVE_GIFLIB. C linkage keeps the name unmangled and the attribute
// exports it even where symbols are hidden by default, so it can be looked up by name. Callers
// share the one static table and must not free it.
extern "C" [[gnu::visibility("default")]] const display::detail::ImageLibraries* fractal_screens_image_libraries() {
  static const display::detail::ImageLibraries libraries = {
      png_create_write_struct,
      png_create_read_struct,
      png_create_info_struct,
      png_destroy_write_struct,
      png_destroy_read_struct,
      png_set_longjmp_fn,
      png_set_write_fn,
      png_get_io_ptr,
      png_set_IHDR,
      png_set_PLTE,
      png_write_info,
      png_write_row,
      png_write_end,
      png_init_io,
      png_read_info,
      png_get_image_width,
      png_get_image_height,
      png_get_color_type,
      png_get_bit_depth,
      png_read_row,
      png_read_end,
#if HAVE_GIFLIB
      EGifOpen,
      EGifCloseFile,
      EGifSetGifVersion,
      EGifPutScreenDesc,
      EGifPutExtension,
      EGifPutExtensionLeader,
      EGifPutExtensionBlock,
      EGifPutExtensionTrailer,
      EGifGCBToExtension,
      EGifPutImageDesc,
      EGifPutLine,
      GifMakeMapObject,
      GifFreeMapObject,
      GifErrorString,
#endif
  };
  return &libraries;
}

#if !IMAGE_MODULE
// With the functions linked in there is nothing to load, so the error string is left untouched and
// the result is never null.
const display::detail::ImageLibraries* display::detail::image_libraries(std::string&) {
  return fractal_screens_image_libraries();
}
#endif
