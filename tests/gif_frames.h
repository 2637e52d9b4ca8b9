// Reads back an animated GIF of --record-frames as the whole screens it
// shows, one per frame, each drawn over the one before (as a viewer does).
#pragma once

#include <gif_lib.h>

#include <string>
#include <vector>

#include "display/core/palette.h"

struct ShownFrame {
  display::Pixels pixels{};
  int delay_cs = 0;
};

// The frames, or an empty list with `error` set.
inline std::vector<ShownFrame> read_gif_frames(const std::string& path, std::string& error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif || DGifSlurp(gif) != GIF_OK) {
    error = "cannot read GIF " + path;
    if (gif) DGifCloseFile(gif, &code);
    return {};
  }
  std::vector<ShownFrame> frames;
  if (gif->SWidth != display::screen_width || gif->SHeight != display::screen_height) {
    error = "not a 640 x 480 GIF: " + path;
    DGifCloseFile(gif, &code);
    return {};
  }
  ShownFrame shown;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    for (int row = 0; row < d.Height; ++row)
      for (int x = 0; x < d.Width; ++x)
        shown.pixels[(d.Top + row) * display::screen_width + d.Left + x] = image.RasterBits[row * d.Width + x];
    GraphicsControlBlock control{};
    shown.delay_cs = DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : 0;
    frames.push_back(shown);
  }
  DGifCloseFile(gif, &code);
  return frames;
}
