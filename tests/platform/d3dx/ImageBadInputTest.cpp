/*
 * Feeds the image decoders files that are cut short, damaged one byte at a time or given
 * impossible header fields, and checks that they answer D3DXERR_INVALIDDATA without large
 * allocations. Two sweeps run over a shared set of valid samples. The tests per format build
 * tables of bad files, by patching a valid file or assembling one by hand, and pass them to
 * ExpectAllInvalid, which tries the format's own decoder and then DecodeImage. Only the damage
 * sweep accepts success, since a changed byte can still leave a readable file.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "TestImageEncoders.h"
#include "platform/d3dx/ImageDecoders.h"
#include "support/AllocationProbe.h"

namespace {

// One signature for the decoders, so that the same loops can drive every format: data, size in
// bytes, output image.
typedef HRESULT (*Decoder)(const BYTE*, size_t, DecodedImage*);

// No bad file may make an allocation anywhere near what its header claims.
constexpr size_t kSmallAllocation = 1 << 20;

struct Sample {
  const char* name;
  Decoder decode;
  Bytes file;
};

// A sample must decode as it stands and have no spare bytes at its end, or the truncation test
// would meet a shorter file that still decodes. The options spread over raw, run-length,
// colour-mapped and block-compressed data. A PPM maximum of 1000 is over 255 and so makes each
// sample two bytes.
std::vector<Sample> ValidSamples() {
  const TestImage image = MakeTestImage(5, 3, true);
  TgaOptions rle;
  rle.rle = true;
  rle.bits = 24;
  TgaOptions mapped;
  mapped.bits = 8;
  mapped.colourMapped = true;
  mapped.rle = true;
  BmpOptions bmp8, bmp32;
  bmp8.bits = 8;
  bmp32.bits = 32;
  bmp32.alphaBitfields = true;
  // One 4 x 4 DXT5 block, exactly the data of a 4 x 4 image.
  const Bytes dxt5(16, 0x5A);
  return {
      {"TGA", DecodeTga, EncodeTga(image, TgaOptions())},
      {"TGA RLE", DecodeTga, EncodeTga(image, rle)},
      {"TGA colour-mapped RLE", DecodeTga, EncodeTga(Opaque(image), mapped)},
      {"BMP 24", DecodeBmp, EncodeBmp(image, BmpOptions())},
      {"BMP 8", DecodeBmp, EncodeBmp(Opaque(image), bmp8)},
      {"BMP 32", DecodeBmp, EncodeBmp(image, bmp32)},
      {"PPM", DecodePpm, EncodePpm(image, 255)},
      {"PPM 16 bit", DecodePpm, EncodePpm(image, 1000)},
      {"DDS RGB", DecodeDds, EncodeDdsRgb(image, true)},
      {"DDS DXT5", DecodeDds, MakeDdsBlocks(4, 4, "DXT5", dxt5)},
      {"PNG", DecodePng, EncodePng(image, true)},
      {"JPEG", DecodeJpeg, EncodeJpeg(MakeTestImage(16, 16, false), 90)},
  };
}

TEST(ImageBadInputTest, EveryTruncationIsInvalidData) {
  for (const Sample& sample : ValidSamples()) {
    SCOPED_TRACE(sample.name);
    DecodedImage image;
    // Without this check, a sample that never decodes would pass every truncation below.
    ASSERT_EQ(S_OK, sample.decode(sample.file.data(), sample.file.size(), &image));
    // Runs from the empty file to one byte short of the whole, so even a lost end marker has to be
    // noticed.
    for (size_t length = 0; length < sample.file.size(); ++length) {
      // A copy of exactly `length` bytes, so any read past it is caught.
      const Bytes prefix(sample.file.begin(), sample.file.begin() + length);
      DecodedImage cut;
      EXPECT_EQ(D3DXERR_INVALIDDATA, sample.decode(prefix.data(), prefix.size(), &cut)) << "length " << length;
      // A failed decode must not hand back a partly filled picture.
      EXPECT_TRUE(cut.rgba.empty());
    }
  }
}

TEST(ImageBadInputTest, DamagedBytesNeverCrash) {
  for (const Sample& sample : ValidSamples()) {
    SCOPED_TRACE(sample.name);
    for (size_t at = 0; at < sample.file.size(); ++at) {
      // Lowest value, highest value and the top bit flipped: 0x05 becomes 0x00, 0xFF and 0x85. The
      // first two may equal the original byte, which leaves the file intact; the third always
      // differs.
      for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(sample.file[at] ^ 0x80)}) {
        // Starts from the valid file each time, so damage never adds up.
        Bytes damaged = sample.file;
        damaged[at] = value;
        DecodedImage image;
        HRESULT result = S_OK;
        const size_t largest =
            LargestAllocationDuring([&] { result = sample.decode(damaged.data(), damaged.size(), &image); });
        // 16 MiB, looser than the limit for the header cases, but far below the 1 GiB that 16384 x
        // 16384 texels of four bytes would take.
        EXPECT_LE(largest, 16u << 20) << "byte " << at;
        if (result == S_OK) {
          // When the decode succeeds, size and pixel data must still agree. Widening to size_t
          // first keeps the product from wrapping at 32 bits.
          EXPECT_EQ(static_cast<size_t>(image.width) * image.height * 4, image.rgba.size());
        } else {
          EXPECT_EQ(D3DXERR_INVALIDDATA, result) << "byte " << at;
        }
      }
    }
  }
}

// ---- Header cases, one table per format ----

struct BadCase {
  std::string name;
  Bytes file;
};

void ExpectAllInvalid(Decoder decode, const std::vector<BadCase>& cases) {
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    // Starts as success, so the check fails if the decoder's answer is never stored.
    HRESULT result = S_OK;
    const size_t largest = LargestAllocationDuring([&] { result = decode(c.file.data(), c.file.size(), &image); });
    EXPECT_EQ(D3DXERR_INVALIDDATA, result);
    EXPECT_LT(largest, kSmallAllocation);
    // The generic entry point gets there too.
    ImageFileFormat format;
    // No format is passed in, so DecodeImage has to choose a decoder from the bytes alone and
    // still reach the same answer. The allocation limit covers only the direct call above.
    EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(c.file.data(), c.file.size(), &image, &format));
  }
}

// Takes the file by value, so the change is made to a copy and the shared valid file can serve the
// next case.
Bytes With(Bytes file, const std::function<void(Bytes*)>& change) {
  change(&file);
  return file;
}

// A TGA header of the given type and pixel size with `body` after it.
Bytes Tga(uint32_t type, uint32_t width, uint32_t height, uint32_t bits, const Bytes& map, uint32_t mapFirst,
          const Bytes& body) {
  // The 18-byte header starts as zeros, then gets its fields by offset. The map is given as 3-byte
  // entries, so its six bytes in the tests below count as two colours of 24 bits.
  Bytes file(18, 0);
  file[1] = map.empty() ? 0 : 1;
  file[2] = static_cast<uint8_t>(type);
  Put16(&file, 3, mapFirst);
  Put16(&file, 5, static_cast<uint32_t>(map.size() / 3));
  file[7] = map.empty() ? 0 : 24;
  Put16(&file, 12, width);
  Put16(&file, 14, height);
  file[16] = static_cast<uint8_t>(bits);
  file.insert(file.end(), map.begin(), map.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(ImageBadInputTest, Tga) {
  const Bytes valid = EncodeTga(MakeTestImage(5, 3, true), TgaOptions());
  const Bytes twoColours = {1, 2, 3, 4, 5, 6};
  // Proves that the helper can build a readable file, so the refusals below come from the field at
  // fault. Packet 0x83 is a run of (0x83 & 0x7F) + 1 = 4 pixels, which fills the 2 x 2 image with
  // index 1.
  ASSERT_EQ(S_OK, [&] {
    DecodedImage image;
    const Bytes file = Tga(9, 2, 2, 8, twoColours, 0, {0x83, 1});
    return DecodeTga(file.data(), file.size(), &image);
  }());
  // The files one past 16384 carry all their pixel data, so only the size limit can refuse them.
  // The packet cases put five pixels into a 2 x 2 image: 0x84 is a run of five, 0x04 five raw
  // pixels, and 0x82 with 0x81 makes 3 + 2. With a first entry of 10, two colours cover indices 10
  // and 11, so 9 lies below the map.
  ExpectAllInvalid(
      DecodeTga,
      {
          {"width 0", With(valid, [](Bytes* f) { Put16(f, 12, 0); })},
          {"height 0", With(valid, [](Bytes* f) { Put16(f, 14, 0); })},
          {"width over 16384", Tga(2, 16385, 1, 24, {}, 0, Bytes(16385 * 3, 0))},
          {"height over 16384", Tga(2, 1, 16385, 24, {}, 0, Bytes(16385 * 3, 0))},
          {"16384 x 16384 from a few bytes", With(valid, [](Bytes* f) { Put16(f, 12, 16384), Put16(f, 14, 16384); })},
          {"RLE 16384 x 16384 from a few bytes", Tga(10, 16384, 16384, 24, {}, 0, {0xFF, 1, 2, 3})},
          {"run packet past the image", Tga(10, 2, 2, 24, {}, 0, {0x84, 1, 2, 3})},
          {"raw packet past the image",
           Tga(10, 2, 2, 24, {}, 0, Bytes{0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
          {"second packet past the image", Tga(10, 2, 2, 24, {}, 0, {0x82, 1, 2, 3, 0x81, 4, 5, 6})},
          {"palette index past the map", Tga(1, 2, 1, 8, twoColours, 0, {1, 2})},
          {"palette index below the first entry", Tga(1, 2, 1, 8, twoColours, 10, {10, 9})},
          {"palette index past the map in a run", Tga(9, 2, 2, 8, twoColours, 0, {0x83, 2})},
          {"colour map longer than the file",
           With(Tga(1, 2, 1, 8, twoColours, 0, {0, 1}), [](Bytes* f) { Put16(f, 5, 60000); })},
          {"colour-mapped without a map", Tga(1, 2, 1, 8, {}, 0, {0, 1})},
          {"colour map entry of 12 bits", With(Tga(1, 2, 1, 8, twoColours, 0, {0, 1}), [](Bytes* f) { (*f)[7] = 12; })},
          {"pixel depth of 12 bits", Tga(2, 2, 1, 12, {}, 0, Bytes(6, 0))},
          {"image type 4", Tga(4, 2, 1, 24, {}, 0, Bytes(6, 0))},
          {"no image data type", Tga(0, 2, 1, 24, {}, 0, Bytes(6, 0))},
          {"colour map type 2", With(valid, [](Bytes* f) { (*f)[1] = 2; })},
          {"id field past the end", With(valid, [](Bytes* f) { (*f)[0] = 255; })},
      });
}

TEST(ImageBadInputTest, Bmp) {
  const Bytes valid = EncodeBmp(MakeTestImage(5, 3, false), BmpOptions());
  BmpOptions paletted;
  paletted.bits = 8;
  const Bytes valid8 = EncodeBmp(MakeTestImage(5, 3, false), paletted);  // 15 colours
  // Offsets from the start of the file: the info header follows the 14-byte file header, so its
  // width field at 4 is found at 18.
  constexpr size_t kWidth = 18, kHeight = 22, kBitCount = 28, kCompression = 30, kColoursUsed = 46;
  // Height 0x80000000 is the one negative value whose sign cannot be flipped in 32 bits. Four
  // declared colours are too few for pixels that use 15. In the last case 70 bytes hold the 54
  // bytes of headers and four palette entries, while a colour count of 0 means the full 256.
  ExpectAllInvalid(DecodeBmp,
                   {
                       {"width 0", With(valid, [](Bytes* f) { Put32(f, kWidth, 0); })},
                       {"negative width", With(valid, [](Bytes* f) { Put32(f, kWidth, static_cast<uint32_t>(-5)); })},
                       {"height 0", With(valid, [](Bytes* f) { Put32(f, kHeight, 0); })},
                       {"most negative height", With(valid, [](Bytes* f) { Put32(f, kHeight, 0x80000000u); })},
                       {"width over 16384", With(valid, [](Bytes* f) { Put32(f, kWidth, 16385); })},
                       {"height over 16384", With(valid, [](Bytes* f) { Put32(f, kHeight, 16385); })},
                       {"16384 x 16384 from a few bytes",
                        With(valid, [](Bytes* f) { Put32(f, kWidth, 16384), Put32(f, kHeight, 16384); })},
                       {"pixel offset past the file", With(valid, [](Bytes* f) { Put32(f, 10, 100000); })},
                       {"pixel offset inside the file header", With(valid, [](Bytes* f) { Put32(f, 10, 4); })},
                       {"header size 20", With(valid, [](Bytes* f) { Put32(f, 14, 20); })},
                       {"header size past the file", With(valid, [](Bytes* f) { Put32(f, 14, 5000); })},
                       {"two planes", With(valid, [](Bytes* f) { Put16(f, 26, 2); })},
                       {"16 bits per pixel", With(valid, [](Bytes* f) { Put16(f, kBitCount, 16); })},
                       {"RLE8 compression", With(valid8, [](Bytes* f) { Put32(f, kCompression, 1); })},
                       {"bit fields on 24 bits", With(valid, [](Bytes* f) { Put32(f, kCompression, 3); })},
                       {"palette of 300 colours", With(valid8, [](Bytes* f) { Put32(f, kColoursUsed, 300); })},
                       {"palette index past the palette", With(valid8, [](Bytes* f) { Put32(f, kColoursUsed, 4); })},
                       {"palette past the file",
                        With(Bytes(valid8.begin(), valid8.begin() + 70), [](Bytes* f) { Put32(f, kColoursUsed, 0); })},
                   });
}

// Follows the header text with filler samples, so a case can supply enough data and leave only its
// header at fault.
Bytes Text(const std::string& header, size_t dataBytes) {
  Bytes file(header.begin(), header.end());
  file.resize(file.size() + dataBytes, 0x40);
  return file;
}

TEST(ImageBadInputTest, Ppm) {
  // Twenty nines exceed even 64 bits, so a parser that lets the number wrap could arrive at a
  // plausible width. With two-byte samples, 2 x 1 pixels need 2 * 3 * 2 = 12 bytes: 11 are too
  // few, and the maximum of 65536 comes with all 12, leaving its range as the only fault.
  ExpectAllInvalid(DecodePpm, {
                                  {"width 0", Text("P6 0 3 255\n", 100)},
                                  {"width over 16384", Text("P6 16385 1 255\n", 16385 * 3)},
                                  {"height over 16384", Text("P6 1 16385 255\n", 16385 * 3)},
                                  {"a huge number", Text("P6 99999999999999999999 1 255\n", 100)},
                                  {"16384 x 16384 from a few bytes", Text("P6 16384 16384 255\n", 30)},
                                  {"maximum sample 0", Text("P6 2 1 0\n", 6)},
                                  {"maximum sample over 65535", Text("P6 2 1 65536\n", 12)},
                                  {"16-bit samples cut short", Text("P6 2 1 65535\n", 11)},
                                  {"no byte after the maximum", Text("P6 2 1 255", 0)},
                                  {"a letter for the height", Text("P6 2 x 255\n", 6)},
                                  {"a comment to the end of the file", Text("P6 2 1 #", 0)},
                                  {"negative width", Text("P6 -2 1 255\n", 6)},
                              });
}

// Patches the size into the header of a 1 x 1 file and resizes the data separately, so that claim
// and content can disagree. Pixels start at 128, after the 4-byte magic and the 124-byte header.
Bytes DdsRgb(uint32_t width, uint32_t height, size_t dataBytes) {
  TestImage tiny = MakeTestImage(1, 1, true);
  Bytes file = EncodeDdsRgb(tiny, true);
  Put32(&file, 12, height);
  Put32(&file, 16, width);
  file.resize(128 + dataBytes, 0);
  return file;
}

TEST(ImageBadInputTest, Dds) {
  const Bytes valid = EncodeDdsRgb(MakeTestImage(5, 3, true), true);
  // 8 x 8 texels are four DXT1 blocks of 8 bytes, 32 in all, so dropping one byte leaves the last
  // block incomplete.
  const Bytes dxt1 = MakeDdsBlocks(8, 8, "DXT1", Bytes(32, 0));
  // The pitch case needs care with overflow: 0x7FFFFFFF times three rows no longer fits in 32
  // bits, and a wrapped product could look small enough for the data.
  ExpectAllInvalid(DecodeDds, {
                                  {"header size 100", With(valid, [](Bytes* f) { Put32(f, 4, 100); })},
                                  {"pixel format size 0", With(valid, [](Bytes* f) { Put32(f, 76, 0); })},
                                  {"width 0", DdsRgb(0, 1, 16)},
                                  {"width over 16384", DdsRgb(16385, 1, 16385 * 4)},
                                  {"height over 16384", DdsRgb(1, 16385, 16385 * 4)},
                                  {"RGB 16384 x 16384 from a few bytes", DdsRgb(16384, 16384, 64)},
                                  {"DXT1 16384 x 16384 from a few bytes",
                                   With(dxt1, [](Bytes* f) { Put32(f, 12, 16384), Put32(f, 16, 16384); })},
                                  {"DXT1 missing its last block", Bytes(dxt1.begin(), dxt1.end() - 1)},
                                  {"DX10 header", MakeDdsBlocks(4, 4, "DX10", Bytes(64, 0))},
                                  {"8-bit RGB", With(valid, [](Bytes* f) { Put32(f, 88, 8); })},
                                  {"neither RGB nor compressed", With(valid, [](Bytes* f) { Put32(f, 80, 0x20000); })},
                                  {"pitch the data cannot hold",
                                   With(valid, [](Bytes* f) { Put32(f, 8, 0x8), Put32(f, 20, 0x7FFFFFFF); })},
                              });
}

// Rewrites the IHDR size of a PNG and its checksum.
Bytes PngWithSize(Bytes png, uint32_t width, uint32_t height) {
  // PNG numbers are big-endian: 16385 is written as 00 00 40 01.
  auto big32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  big32(16, width);
  big32(20, height);
  // Must follow both size writes, as it covers them: 17 bytes from offset 12, the chunk type and
  // its 13 data bytes. With a stale checksum the file would be refused for that and the size limit
  // would go untested.
  big32(29, static_cast<uint32_t>(crc32(0, &png[12], 17)));
  return png;
}

TEST(ImageBadInputTest, Png) {
  const Bytes valid = EncodePng(MakeTestImage(5, 3, true), true);
  ExpectAllInvalid(DecodePng, {
                                  {"width over 16384", PngWithSize(valid, 16385, 3)},
                                  {"height over 16384", PngWithSize(valid, 5, 16385)},
                                  {"16384 x 16384 from a few bytes", PngWithSize(valid, 16384, 16384)},
                                  {"signature only", Bytes(valid.begin(), valid.begin() + 8)},
                                  {"damaged checksum", With(valid, [](Bytes* f) { (*f)[29] ^= 1; })},
                              });
}

// Rewrites the frame size of a baseline JPEG (big-endian height, width).
Bytes JpegWithSize(Bytes jpeg, uint32_t width, uint32_t height) {
  // Starts after the two-byte start marker, and the bound keeps the writes up to i + 8 inside the
  // file. Marker, segment length and precision take five bytes, so height is at i + 5 and width at
  // i + 7.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
      return jpeg;
    }
  }
  // Marks the test as failed without leaving it, since this function has to return a value.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

TEST(ImageBadInputTest, Jpeg) {
  const Bytes valid = EncodeJpeg(MakeTestImage(16, 16, false), 90);
  // The frame header has no checksum, so changing the size is enough. At 64 x 64 the frame claims
  // 16 times the pixels that were encoded, and the decoder must refuse it instead of filling in
  // the rest.
  ExpectAllInvalid(DecodeJpeg, {
                                   {"width over 16384", JpegWithSize(valid, 16385, 16)},
                                   {"height over 16384", JpegWithSize(valid, 16, 16385)},
                                   {"16384 x 16384 from a few bytes", JpegWithSize(valid, 16384, 16384)},
                                   {"start of image only", Bytes(valid.begin(), valid.begin() + 2)},
                                   {"larger frame than the data", JpegWithSize(valid, 64, 64)},
                               });
}

TEST(ImageBadInputTest, UnknownBytesAreInvalidData) {
  DecodedImage image;
  ImageFileFormat format;
  // TGA has no leading signature, so its decoder could be tried on anything. Read as a TGA header,
  // these bytes give 'I' (73) as the colour map type and 'F' (70) as the image type, neither of
  // which is valid.
  const Bytes garbage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(garbage.data(), garbage.size(), &image, &format));
  // With no data at all, the answer must come without a read through the null pointer.
  EXPECT_EQ(D3DXERR_INVALIDDATA, DecodeImage(nullptr, 0, &image, &format));
}

}  // namespace
