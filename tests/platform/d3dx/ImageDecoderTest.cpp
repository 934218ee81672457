/*
 * Encodes small generated pictures in many layouts of TGA, BMP, PPM, DDS, PNG and JPEG and checks
 * that DecodeImage turns the bytes back into the expected RGBA texels. DecodeCases builds a table
 * that pairs encoded bytes with the expected image, the reported format, the alpha flag and a
 * tolerance; the test walks it and compares channel by channel. Where a layout cannot hold the
 * whole picture, the expected image is reduced to match. The DXT blocks are written by hand, so
 * their expected texels are worked out here instead of coming from an encoder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "TestImageEncoders.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

// A 5 x 3 image: odd widths leave row padding in BMP; the rows differ, so a
// flipped image never matches.
TestImage Picture(bool withAlpha) { return MakeTestImage(5, 3, withAlpha); }

// Long runs of one colour, across row ends, and single texels in between.
TestImage PictureWithRuns(bool withAlpha) {
  TestImage image = MakeTestImage(7, 4, withAlpha);
  // The source texel is index 2, so indices 2 to 11 end up equal: the last five texels of row 0
  // and the first five of row 1.
  for (uint32_t i = 3; i < 12; ++i) std::copy_n(image.Texel(2, 0), 4, &image.rgba[i * 4]);
  // The source is index 17, so 17 to 27 become equal: the end of row 2 and all of row 3. Stored
  // top row first, the picture gives 2 single texels, a run of 10, 5 singles and a run of 11.
  for (uint32_t i = 18; i < 28; ++i) std::copy_n(image.Texel(3, 2), 4, &image.rgba[i * 4]);
  return image;
}

// Spreads red over green and blue because EncodeTga stores just the red channel of a grey image.
// Alpha becomes 255, as the 8-bit file has no room for it.
TestImage Grey(TestImage image) {
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i + 1] = image.rgba[i + 2] = image.rgba[i];
    image.rgba[i + 3] = 255;
  }
  return image;
}

// What 16-bit A1R5G5B5 keeps of an image.
TestImage Quantized1555(TestImage image) {
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      // Keeps the top five bits and refills the low three from the top of those five, so 255 stays
      // 255 while 200 becomes 25 and then 206.
      const uint32_t five = image.rgba[i + c] >> 3;
      image.rgba[i + c] = static_cast<uint8_t>(five << 3 | five >> 2);
    }
    // This threshold has to equal the one in EncodeTga, or texels around half alpha would be
    // expected on the wrong side.
    image.rgba[i + 3] = image.rgba[i + 3] >= 128 ? 255 : 0;
  }
  return image;
}

struct DecodeCase {
  std::string name;
  Bytes file;
  ImageFileFormat format;
  TestImage expected;
  // Follows the layout, not the texels: the four-colour DXT1 case is fully opaque and still
  // expects true.
  bool hasAlpha;
  int tolerance;  // per channel, for lossy formats
};

std::vector<DecodeCase> DecodeCases() {
  const TestImage alpha = Picture(true), opaque = Picture(false);
  const TestImage runs = PictureWithRuns(true), opaqueRuns = PictureWithRuns(false);
  auto tga = [](const TestImage& image, TgaOptions options) { return EncodeTga(image, options); };
  TgaOptions top32;
  top32.topOrigin = true;
  TgaOptions bottom24;
  bottom24.bits = 24;
  TgaOptions rle32;
  rle32.rle = true;
  TgaOptions rleTop24 = bottom24;
  rleTop24.rle = rleTop24.topOrigin = true;
  TgaOptions mirrored;
  mirrored.rightToLeft = true;
  TgaOptions sixteen;
  sixteen.bits = 16;
  TgaOptions grey;
  grey.bits = 8;
  grey.grey = true;
  TgaOptions mapped;
  mapped.bits = 8;
  mapped.colourMapped = true;
  // The 15 colours of the 5 x 3 picture are numbered 10 to 24, so a decoder that ignores the
  // first-entry field looks up the wrong colours.
  mapped.mapFirst = 10;
  TgaOptions mappedRle = mapped;
  mappedRle.rle = true;
  BmpOptions bmp24, bmp24TopDown, bmp32, bmp32Alpha, bmp8;
  bmp24TopDown.topDown = true;
  bmp32.bits = 32;
  bmp32Alpha.bits = 32;
  bmp32Alpha.alphaBitfields = true;
  bmp8.bits = 8;

  // DXT blocks with endpoints that 5:6:5 holds exactly: pure red and blue.
  // Indices go 0, 1, 2, 3 along each row.
  const Bytes dxt1Colour = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // The same endpoints swapped select three colours and transparent black.
  const Bytes dxt1Punch = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
  TestImage dxtFour, dxtThree, dxt3, dxt5;
  dxtFour.width = dxtThree.width = dxt3.width = dxt5.width = 4;
  dxtFour.height = dxtThree.height = dxt3.height = dxt5.height = 4;
  // Index 2 takes two thirds of the first endpoint and one third of the second, 2 * 255 / 3 = 170
  // for red; index 3 is the reverse.
  const uint8_t four[4][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
  // Index 2 is the even mix here, 127.5 rounded up; the tolerance of 1 also admits 127.
  const uint8_t three[4][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}};
  Bytes dxt3Block(8), dxt5Block = {200, 100};
  uint64_t alphaIndices = 0;
  // Texel i selects ramp entry i % 8. Sixteen 3-bit indices fill 48 bits, which the next loop
  // stores low byte first in six bytes.
  for (int i = 0; i < 16; ++i) alphaIndices |= static_cast<uint64_t>(i % 8) << (3 * i);
  for (int i = 0; i < 6; ++i) dxt5Block.push_back(static_cast<uint8_t>(alphaIndices >> (8 * i)));
  // Texel n gets the 4-bit alpha n, the earlier of two in the low half of the byte: i = 3 gives
  // 0x76. The expected value is n * 17, which maps 15 to 255.
  for (int i = 0; i < 8; ++i) dxt3Block[i] = static_cast<uint8_t>((2 * i) | (2 * i + 1) << 4);
  // In both DXT3 and DXT5 the eight alpha bytes precede the eight colour bytes.
  dxt3Block.insert(dxt3Block.end(), dxt1Colour.begin(), dxt1Colour.end());
  dxt5Block.insert(dxt5Block.end(), dxt1Colour.begin(), dxt1Colour.end());
  // A first alpha above the second selects the eight-step ramp: entry 2 is (6 * 200 + 100) / 7 =
  // 185.7, rounded to 186.
  const uint8_t ramp[8] = {200, 100, 186, 171, 157, 143, 129, 114};
  for (int i = 0; i < 16; ++i) {
    dxtFour.rgba.insert(dxtFour.rgba.end(), four[i % 4], four[i % 4] + 4);
    dxtThree.rgba.insert(dxtThree.rgba.end(), three[i % 4], three[i % 4] + 4);
    dxt3.rgba.insert(dxt3.rgba.end(), four[i % 4], four[i % 4] + 3);
    dxt3.rgba.push_back(static_cast<uint8_t>(i * 17));
    dxt5.rgba.insert(dxt5.rgba.end(), four[i % 4], four[i % 4] + 3);
    dxt5.rgba.push_back(ramp[i % 8]);
  }
  // A 5 x 6 image takes 2 x 2 blocks; the overhanging texels are dropped.
  TestImage dxtOdd;
  dxtOdd.width = 5;
  dxtOdd.height = 6;
  Bytes oddBlocks;
  // Equal endpoints select the three-colour mode, but index 0 is still the opaque first endpoint,
  // so the expected alpha is 255.
  const Bytes redBlock = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}, blueBlock = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  for (const Bytes* b : {&redBlock, &blueBlock, &blueBlock, &redBlock})
    oddBlocks.insert(oddBlocks.end(), b->begin(), b->end());
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      // Mirrors the block order above: red at top left and bottom right, blue in the other two.
      const bool red = (x < 4) == (y < 4);
      dxtOdd.rgba.insert(dxtOdd.rgba.end(),
                         {static_cast<uint8_t>(red ? 255 : 0), 0, static_cast<uint8_t>(red ? 0 : 255), 255});
    }
  }

  const TestImage photo = MakeTestImage(8, 8, false);
  // Both pictures share their RGB values, so the 32-bit BMP with an unused fourth byte can be
  // written from the alpha one and compared with the opaque one.
  return {
      {"TGA 32 bit, top origin", tga(alpha, top32), ImageFileFormat::Tga, alpha, true, 0},
      {"TGA 32 bit, bottom origin", tga(alpha, TgaOptions()), ImageFileFormat::Tga, alpha, true, 0},
      {"TGA 24 bit, bottom origin", tga(opaque, bottom24), ImageFileFormat::Tga, opaque, false, 0},
      {"TGA 32 bit, right to left", tga(alpha, mirrored), ImageFileFormat::Tga, alpha, true, 0},
      {"TGA 16 bit with alpha bit", tga(alpha, sixteen), ImageFileFormat::Tga, Quantized1555(alpha), true, 0},
      {"TGA grey", tga(Grey(alpha), grey), ImageFileFormat::Tga, Grey(alpha), false, 0},
      {"TGA colour-mapped", tga(opaque, mapped), ImageFileFormat::Tga, opaque, false, 0},
      {"TGA RLE 32 bit, bottom origin", tga(runs, rle32), ImageFileFormat::Tga, runs, true, 0},
      {"TGA RLE 24 bit, top origin", tga(opaqueRuns, rleTop24), ImageFileFormat::Tga, opaqueRuns, false, 0},
      {"TGA RLE colour-mapped", tga(opaqueRuns, mappedRle), ImageFileFormat::Tga, opaqueRuns, false, 0},
      {"BMP 24 bit, bottom-up", EncodeBmp(opaque, bmp24), ImageFileFormat::Bmp, opaque, false, 0},
      {"BMP 24 bit, top-down", EncodeBmp(opaque, bmp24TopDown), ImageFileFormat::Bmp, opaque, false, 0},
      {"BMP 32 bit, fourth byte unused", EncodeBmp(alpha, bmp32), ImageFileFormat::Bmp, opaque, false, 0},
      {"BMP 32 bit, alpha bit field", EncodeBmp(alpha, bmp32Alpha), ImageFileFormat::Bmp, alpha, true, 0},
      {"BMP 8 bit palette", EncodeBmp(opaque, bmp8), ImageFileFormat::Bmp, opaque, false, 0},
      {"PPM 8 bit samples", EncodePpm(opaque, 255), ImageFileFormat::Ppm, opaque, false, 0},
      {"PPM 16 bit samples", EncodePpm(opaque, 65535), ImageFileFormat::Ppm, opaque, false, 0},
      {"DDS 32 bit ARGB", EncodeDdsRgb(alpha, true), ImageFileFormat::Dds, alpha, true, 0},
      {"DDS 24 bit RGB", EncodeDdsRgb(opaque, false), ImageFileFormat::Dds, opaque, false, 0},
      {"DDS DXT1 four colours", MakeDdsBlocks(4, 4, "DXT1", dxt1Colour), ImageFileFormat::Dds, dxtFour, true, 1},
      {"DDS DXT1 three colours", MakeDdsBlocks(4, 4, "DXT1", dxt1Punch), ImageFileFormat::Dds, dxtThree, true, 1},
      {"DDS DXT1 partial blocks", MakeDdsBlocks(5, 6, "DXT1", oddBlocks), ImageFileFormat::Dds, dxtOdd, true, 0},
      {"DDS DXT3", MakeDdsBlocks(4, 4, "DXT3", dxt3Block), ImageFileFormat::Dds, dxt3, true, 1},
      {"DDS DXT5", MakeDdsBlocks(4, 4, "DXT5", dxt5Block), ImageFileFormat::Dds, dxt5, true, 1},
      {"PNG RGBA", EncodePng(alpha, true), ImageFileFormat::Png, alpha, true, 0},
      {"PNG RGB", EncodePng(opaque, false), ImageFileFormat::Png, opaque, false, 0},
      {"JPEG", EncodeJpeg(photo, 100), ImageFileFormat::Jpeg, photo, false, 8},
  };
}

TEST(ImageDecoderTest, EveryFormatDecodesToTheSameTexels) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    ImageFileFormat format = ImageFileFormat::Bmp;
    ASSERT_EQ(S_OK, DecodeImage(c.file.data(), c.file.size(), &image, &format));
    EXPECT_EQ(c.format, format);
    ASSERT_EQ(c.expected.width, image.width);
    ASSERT_EQ(c.expected.height, image.height);
    EXPECT_EQ(c.hasAlpha, image.hasAlpha);
    // Equal sizes must be certain before the loop, which indexes the expected bytes by the decoded
    // length.
    ASSERT_EQ(c.expected.rgba.size(), image.rgba.size());
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < image.rgba.size(); ++i) {
      const int difference = std::abs(static_cast<int>(image.rgba[i]) - c.expected.rgba[i]);
      if (difference > worst) worst = difference, worstAt = i;
    }
    // The byte offset is turned back into a position: in a 5-wide image, offset 30 is texel 7, so
    // (2, 1), channel 2.
    EXPECT_LE(worst, c.tolerance) << "texel (" << worstAt / 4 % image.width << ", " << worstAt / 4 / image.width
                                  << ") channel " << worstAt % 4;
  }
}

}  // namespace
