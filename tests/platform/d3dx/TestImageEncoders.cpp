/*
 * Builds a predictable RGBA picture and serialises such pictures into image files held in memory.
 * TGA, BMP, PPM and DDS are assembled byte by byte through the little-endian append helpers, so
 * layouts such as mirrored rows, odd channel masks or a shifted colour map can be chosen exactly;
 * PNG and JPEG go through libpng and libjpeg. Palette layouts first collect the distinct colours,
 * then look up each texel's index while writing pixels. No state is kept between calls, and the
 * hand-written encoders do not check that their options fit together.
 */
#include "TestImageEncoders.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/base/WinTypes.h"

// After our headers: jpeglib.h defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

void Append16(Bytes* bytes, uint32_t value) {
  bytes->push_back(static_cast<uint8_t>(value));
  bytes->push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so 0x12345678 is stored as 78 56 34 12.
void Append32(Bytes* bytes, uint32_t value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

// The distinct colours of an image (RGB only) in order of first use.
std::vector<uint32_t> Palette(const TestImage& image, std::map<uint32_t, uint32_t>* indexOf) {
  std::vector<uint32_t> colours;
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const uint32_t rgb = image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2];
    // The size is read before the push, so a new colour's index equals its position in the list; a
    // repeated colour fails to insert and keeps its first index. The map must start out empty for
    // this to hold.
    if (indexOf->emplace(rgb, static_cast<uint32_t>(colours.size())).second) colours.push_back(rgb);
  }
  return colours;
}

// The file-order position of each stored pixel: rows bottom first unless
// topOrigin, columns right to left when asked.
const uint8_t* TgaSource(const TestImage& image, const TgaOptions& options, size_t n) {
  // In a 5 x 3 image with bottom origin, n = 1 is file row 0, column 1, and so texel (1, 2);
  // stored right to left it is (3, 2).
  const uint32_t fileRow = static_cast<uint32_t>(n / image.width), fileColumn = static_cast<uint32_t>(n % image.width);
  const uint32_t y = options.topOrigin ? fileRow : image.height - 1 - fileRow;
  const uint32_t x = options.rightToLeft ? image.width - 1 - fileColumn : fileColumn;
  return image.Texel(x, y);
}

}  // namespace

TestImage MakeTestImage(uint32_t width, uint32_t height, bool withAlpha) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(width * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* t = &image.rgba[(y * width + x) * 4];
      // The casts wrap modulo 256: at x = 6, y = 0 red is 260 and is stored as 4. Red, green and
      // blue do not depend on withAlpha, so pictures of one size differ in alpha alone.
      t[0] = static_cast<uint8_t>(20 + 40 * x + 3 * y);
      t[1] = static_cast<uint8_t>(200 - 30 * y + x);
      t[2] = static_cast<uint8_t>(17 * (x + y) + 5);
      t[3] = withAlpha ? static_cast<uint8_t>(255 - 16 * x - 50 * y) : 255;
    }
  }
  return image;
}

TestImage Opaque(TestImage image) {
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// Writes the 18-byte header, the id field, the colour map if there is one, then the pixels. With a
// colour map, bits must be 8 and mapFirst plus the number of colours at most 256, because each
// index is stored in one byte.
Bytes EncodeTga(const TestImage& image, const TgaOptions& options) {
  std::map<uint32_t, uint32_t> indexOf;
  const std::vector<uint32_t> palette = options.colourMapped ? Palette(image, &indexOf) : std::vector<uint32_t>();
  // Image type 1 is colour-mapped, 2 true colour and 3 grey; adding 8 marks the run-length form,
  // so 24-bit RLE is type 10. A colour map takes precedence over grey.
  const uint32_t baseType = options.colourMapped ? 1 : options.grey ? 3 : 2;
  Bytes out;
  out.push_back(3);  // id length: an id field the decoder must skip
  out.push_back(options.colourMapped ? 1 : 0);
  out.push_back(static_cast<uint8_t>(baseType + (options.rle ? 8 : 0)));
  Append16(&out, options.mapFirst);
  Append16(&out, static_cast<uint32_t>(palette.size()));
  out.push_back(options.colourMapped ? 24 : 0);
  Append16(&out, 0);
  Append16(&out, 0);
  Append16(&out, image.width);
  Append16(&out, image.height);
  out.push_back(static_cast<uint8_t>(options.bits));
  // The low four bits of the descriptor byte count the alpha bits per pixel; the two flags beside
  // them give the storage direction that TgaSource follows.
  const uint8_t alphaBits = options.bits == 32 ? 8 : options.bits == 16 ? 1 : 0;
  out.push_back(static_cast<uint8_t>(alphaBits | (options.rightToLeft ? 0x10 : 0) | (options.topOrigin ? 0x20 : 0)));
  out.insert(out.end(), {'i', 'd', '!'});
  for (uint32_t rgb : palette) {
    out.push_back(static_cast<uint8_t>(rgb));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb >> 16));
  }

  // Gives the stored form of one texel. The run search compares these bytes, so texels that differ
  // just in what the layout drops, such as alpha in 24 bits, still count as equal.
  auto pixelBytes = [&](const uint8_t* t) {
    Bytes p;
    if (options.colourMapped) {
      p.push_back(static_cast<uint8_t>(indexOf.at(t[0] << 16 | t[1] << 8 | t[2]) + options.mapFirst));
    } else if (options.grey) {
      p.push_back(t[0]);
    } else if (options.bits == 16) {
      // One alpha bit, then five bits each of red, green and blue: (20, 200, 5, 255) gives 0x8000
      // | 2 << 10 | 25 << 5 | 0 = 0x8B20.
      Append16(&p, (t[3] >= 128 ? 0x8000 : 0) | (t[0] >> 3) << 10 | (t[1] >> 3) << 5 | t[2] >> 3);
    } else {
      p.insert(p.end(), {t[2], t[1], t[0]});
      if (options.bits == 32) p.push_back(t[3]);
    }
    return p;
  };
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  if (!options.rle) {
    for (size_t n = 0; n < pixels; ++n) {
      const Bytes p = pixelBytes(TgaSource(image, options, n));
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  }
  // Runs of equal pixels become run packets, the rest raw packets; packets
  // run on across rows.
  size_t n = 0;
  while (n < pixels) {
    const Bytes first = pixelBytes(TgaSource(image, options, n));
    // A packet holds at most 128 pixels, since its length less one is kept in seven bits; a run of
    // 10 gets the header byte 0x89.
    size_t run = 1;
    while (n + run < pixels && run < 128 && pixelBytes(TgaSource(image, options, n + run)) == first) ++run;
    if (run > 1) {
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), first.begin(), first.end());
      n += run;
      continue;
    }
    // The raw packet grows until the next pixel equals the one after it, leaving that pair to
    // start a run packet. The colours A B C C become a raw packet of 2 and a run of 2. A last
    // pixel with no successor joins the raw packet.
    size_t raw = 1;
    while (n + raw < pixels && raw < 128 &&
           (n + raw + 1 >= pixels ||
            pixelBytes(TgaSource(image, options, n + raw)) != pixelBytes(TgaSource(image, options, n + raw + 1)))) {
      ++raw;
    }
    out.push_back(static_cast<uint8_t>(raw - 1));
    for (size_t i = 0; i < raw; ++i) {
      const Bytes p = pixelBytes(TgaSource(image, options, n + i));
      out.insert(out.end(), p.begin(), p.end());
    }
    n += raw;
  }
  return out;
}

Bytes EncodeBmp(const TestImage& image, const BmpOptions& options) {
  std::map<uint32_t, uint32_t> indexOf;
  const std::vector<uint32_t> palette = options.bits == 8 ? Palette(image, &indexOf) : std::vector<uint32_t>();
  // The alpha form needs bits to be 32: it writes four bytes per pixel, while the stride is
  // computed from bits.
  const uint32_t headerSize = options.alphaBitfields ? 108 : 40;
  // Rows are rounded up to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, so the
  // stride is 16.
  const uint32_t stride = (image.width * options.bits + 31) / 32 * 4;
  const uint32_t pixelOffset = 14 + headerSize + static_cast<uint32_t>(palette.size()) * 4;
  Bytes out = {'B', 'M'};
  Append32(&out, pixelOffset + stride * image.height);
  Append32(&out, 0);
  Append32(&out, pixelOffset);
  Append32(&out, headerSize);
  Append32(&out, image.width);
  // A negative height marks rows stored top first; 3 rows are written as 0xFFFFFFFD.
  Append32(&out, options.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(image.height)) : image.height);
  Append16(&out, 1);
  Append16(&out, options.bits);
  Append32(&out, options.alphaBitfields ? 3 : 0);
  Append32(&out, stride * image.height);
  Append32(&out, 2835);
  Append32(&out, 2835);
  // The palette holds just the colours in use, so a decoder must take its length from this field
  // instead of assuming 256.
  Append32(&out, static_cast<uint32_t>(palette.size()));
  Append32(&out, 0);
  if (options.alphaBitfields) {
    // Masks in an unusual order, so a decoder that assumes BGRA fails.
    Append32(&out, 0x0000FF00u);     // red
    Append32(&out, 0x00FF0000u);     // green
    Append32(&out, 0xFF000000u);     // blue
    Append32(&out, 0x000000FFu);     // alpha
    out.resize(14 + headerSize, 0);  // colour space fields
  }
  for (uint32_t rgb : palette) Append32(&out, rgb);  // B, G, R, 0
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint32_t y = options.topDown ? row : image.height - 1 - row;
    const size_t start = out.size();
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* t = image.Texel(x, y);
      if (options.bits == 8) {
        out.push_back(static_cast<uint8_t>(indexOf.at(t[0] << 16 | t[1] << 8 | t[2])));
      } else if (options.alphaBitfields) {
        // Read as a little-endian 32-bit value, these bytes put alpha lowest, then red, green and
        // blue, matching the masks above.
        out.insert(out.end(), {t[3], t[0], t[1], t[2]});
      } else {
        out.insert(out.end(), {t[2], t[1], t[0]});
        if (options.bits == 32) out.push_back(0x7F);  // unused byte, not alpha
      }
    }
    // Padding is measured from the start of the row, as the buffer already holds the headers and
    // earlier rows.
    out.resize(start + stride, 0);
  }
  return out;
}

Bytes EncodePpm(const TestImage& image, uint32_t maxValue) {
  // Exactly one newline may follow the maximum value, because the samples start at the very next
  // byte.
  const std::string header = "P6\n# a comment line\n" + std::to_string(image.width) + " " +
                             std::to_string(image.height) + "\n" + std::to_string(maxValue) + "\n";
  Bytes out(header.begin(), header.end());
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    if (maxValue > 255) {
      // Scales with rounding to the new maximum: 200 at 65535 becomes 51400, or 0xC8C8, whose high
      // byte is the original value. The maximum must fit in 16 bits.
      const uint32_t sample = (image.rgba[i] * maxValue + 127) / 255;
      out.push_back(static_cast<uint8_t>(sample >> 8));
      out.push_back(static_cast<uint8_t>(sample));
    } else {
      out.push_back(image.rgba[i]);
    }
  }
  return out;
}

namespace {

// Produces the 4-byte magic and a 124-byte header; pixel data follows directly. The callers fill
// in either a four-character code or a bit count with masks, and pass zero for the other.
Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t pfFlags, uint32_t fourCc, uint32_t bitCount,
                const uint32_t masks[4]) {
  Bytes out = {'D', 'D', 'S', ' '};
  Append32(&out, 124);
  Append32(&out, 0x1 | 0x2 | 0x4 | 0x1000);  // caps, height, width, pixel format
  // Height comes before width in this header.
  Append32(&out, height);
  Append32(&out, width);
  Append32(&out, 0);
  Append32(&out, 0);
  Append32(&out, 1);
  for (int i = 0; i < 11; ++i) Append32(&out, 0);
  Append32(&out, 32);
  Append32(&out, pfFlags);
  Append32(&out, fourCc);
  Append32(&out, bitCount);
  for (int i = 0; i < 4; ++i) Append32(&out, masks[i]);
  Append32(&out, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) Append32(&out, 0);
  return out;
}

}  // namespace

Bytes EncodeDdsRgb(const TestImage& image, bool withAlpha) {
  const uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, withAlpha ? 0xFF000000u : 0};
  Bytes out = DdsHeader(image.width, image.height, 0x40 | (withAlpha ? 0x1 : 0), 0, withAlpha ? 32 : 24, masks);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    // Blue comes first because its mask covers the lowest byte. Rows follow each other without
    // padding, so 5 pixels of 24 bits take 15 bytes.
    out.insert(out.end(), {image.rgba[i + 2], image.rgba[i + 1], image.rgba[i]});
    if (withAlpha) out.push_back(image.rgba[i + 3]);
  }
  return out;
}

Bytes MakeDdsBlocks(uint32_t width, uint32_t height, const char fourCc[4], const Bytes& blocks) {
  const uint32_t masks[4] = {0, 0, 0, 0};
  uint32_t code;
  // Copies exactly four characters, so no terminator is needed. On a little-endian machine
  // Append32 then writes them back in their original order.
  std::memcpy(&code, fourCc, 4);
  Bytes out = DdsHeader(width, height, 0x4, code, 0, masks);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

Bytes EncodePng(const TestImage& image, bool withAlpha) {
  png_image png;
  // libpng's simplified interface requires its opaque pointer to be null before the first call.
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    if (withAlpha || i % 4 != 3) pixels.push_back(image.rgba[i]);
  }
  png_alloc_size_t size = 0;
  // With a null buffer this call just reports the size needed; the second call writes the file,
  // and the buffer is then cut to the size really used.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(png.message);
  }
  Bytes out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
    throw std::runtime_error(png.message);
  }
  out.resize(size);
  return out;
}

Bytes EncodeJpeg(const TestImage& image, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be attached before the compressor is created, as creation can already
  // report errors. The standard one ends the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer makes the library allocate the output itself, which leaves freeing
  // it to this function.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  // The defaults depend on the input colour space, so that is set first; quality and sampling
  // factors come afterwards, or they would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Full-resolution colour, so texels compare closely.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  // The library advances next_scanline as it accepts rows, so the loop needs no counter of its
  // own.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.Texel(0, info.next_scanline));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and size are final only after jpeg_finish_compress, and destroying the compressor
  // does not free the buffer.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// Overwrites bytes in place and does not grow the vector, so offset + 1 must lie inside the file.
void Put16(Bytes* bytes, size_t offset, uint32_t value) {
  (*bytes)[offset] = static_cast<uint8_t>(value);
  (*bytes)[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes* bytes, size_t offset, uint32_t value) {
  Put16(bytes, offset, value & 0xFFFF);
  Put16(bytes, offset + 2, value >> 16);
}
