/*
 * Reads a PNG with libpng's simplified API, converted to 8-bit RGB. If the file cannot be opened,
 * `ok` stays false with the picture empty.
 */
#include "png_picture.h"

#include <png.h>

RgbPicture ReadPngPicture(const std::string& path) {
  RgbPicture r;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
  image.format = PNG_FORMAT_RGB;
  r.w = int(image.width);
  r.h = int(image.height);
  r.px.resize(PNG_IMAGE_SIZE(image));
  // When decoding fails, `w`, `h` and the size of `px` are already set but `ok` is false.
  r.ok = png_image_finish_read(&image, nullptr, r.px.data(), 0, nullptr) != 0;
  return r;
}
