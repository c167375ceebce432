// Pictures: thumbnails in scene text, copies, row flips, pixel addresses and drawing through devices.
#include "kt/draw/PictureDrawing.h"
#include "kt/draw/ktDevice.h"
#include "platform/win32/Win32.h"
#include "scene/ports/ktPicture.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace qx {
namespace {

void setRGB(ktPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* px = p.pixel(x, y);
    px[0] = b;
    px[1] = g;
    px[2] = r;
}

uint32_t rgbAt(const ktPicture& p, int x, int y) {
    const uint8_t* px = p.pixel(x, y);
    return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
}

// Raw bytes read in turn, as the file streams read a binary thumbnail's rows; more than remain reads nothing.
class RawInput : public test::MemorySceneStream {
public:
    explicit RawInput(std::string bytes) : MemorySceneStream(nullptr, std::move(bytes)) {}
    int32_t readBytes(void* buffer, int32_t size) override {
        if (size < 0 || in.size() - pos < static_cast<size_t>(size)) return -3;
        std::memcpy(buffer, in.data() + pos, static_cast<size_t>(size));
        pos += static_cast<size_t>(size);
        return 0;
    }
};

ktPicture numbered(int w, int h, int bits) {
    ktPicture p(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) setRGB(p, x, y, static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 7);
    return p;
}

TEST(PictureTest, TwoByOneThumbnailInTextAndBinaryForm) {
    ktPicture p(2, 1, 24);
    setRGB(p, 0, 0, 0x10, 0x20, 0x30);
    setRGB(p, 1, 0, 0xFF, 0x00, 0x80);
    test::MemorySceneStream text(nullptr);
    ASSERT_EQ(p.WriteThumbnail(text, false), 0);
    // One space of indentation for the stream's first level; each line's own "\n" is followed by an empty line.
    EXPECT_EQ(text.out, " ThumbnailSize 2 1\n\n Thumbnail\n\n 3020108000ff\n");
    test::MemorySceneStream binary(nullptr);
    ASSERT_EQ(p.WriteThumbnail(binary, true), 0);
    const char rows[] = {'\x30', '\x20', '\x10', '\x80', '\x00', '\xff'};
    EXPECT_EQ(binary.out, " ThumbnailSize 2 1\n\n BinaryThumbnail\n" + std::string(rows, sizeof rows));

    ktPicture back(2, 1, 24);
    test::MemorySceneStream in(nullptr, "3020108000ff\n");
    ASSERT_EQ(back.ReadThumbnail(in, false, false), 0);
    EXPECT_EQ(rgbAt(back, 0, 0), 0x102030u);
    EXPECT_EQ(rgbAt(back, 1, 0), 0xFF0080u);

    // The Mac text form: four bytes a pixel, the first ignored, then red, green, blue.
    ktPicture mac(2, 1, 24);
    test::MemorySceneStream macIn(nullptr, "ff10203000ff0080\n");
    ASSERT_EQ(mac.ReadThumbnail(macIn, false, true), 0);
    EXPECT_EQ(rgbAt(mac, 0, 0), 0x102030u);
    EXPECT_EQ(rgbAt(mac, 1, 0), 0xFF0080u);

    // The binary forms: three raw bytes a pixel in memory order (blue, green, red); on a Mac four, the first ignored,
    // then red, green, blue. The rows follow one another with nothing between them.
    const char binaryRows[] = {'\x30', '\x20', '\x10', '\x80', '\x00', '\xff',
                               '\x01', '\x02', '\x03', '\x04', '\x05', '\x06'};
    ktPicture fromBinary(2, 2, 24);
    RawInput binaryIn(std::string(binaryRows, sizeof binaryRows));
    ASSERT_EQ(fromBinary.ReadThumbnail(binaryIn, true, false), 0);
    EXPECT_EQ(rgbAt(fromBinary, 0, 0), 0x102030u);
    EXPECT_EQ(rgbAt(fromBinary, 1, 0), 0xFF0080u);
    EXPECT_EQ(rgbAt(fromBinary, 0, 1), 0x030201u);
    EXPECT_EQ(rgbAt(fromBinary, 1, 1), 0x060504u);
    const char macRows[] = {'\x77', '\x10', '\x20', '\x30', '\x77', '\xff', '\x00', '\x80'};
    ktPicture fromMacBinary(2, 1, 24);
    RawInput macBinaryIn(std::string(macRows, sizeof macRows));
    ASSERT_EQ(fromMacBinary.ReadThumbnail(macBinaryIn, true, true), 0);
    EXPECT_EQ(rgbAt(fromMacBinary, 0, 0), 0x102030u);
    EXPECT_EQ(rgbAt(fromMacBinary, 1, 0), 0xFF0080u);

    ktPicture empty(0, 0, 24);
    test::MemorySceneStream none(nullptr, "00");
    EXPECT_EQ(empty.WriteThumbnail(none, false), -1);
    EXPECT_TRUE(none.out.empty());
    EXPECT_EQ(empty.ReadThumbnail(none, false, false), -1);
}

TEST(PictureTest, CopiesFlipsAndPixelAddresses) {
    ktPicture five = numbered(5, 3, 24); // 15 bytes a row, 16 in a DIB
    ktPicture copy(five);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(rgbAt(copy, x, y), rgbAt(five, x, y));
    EXPECT_EQ(five.PixelAddress(0, 0), five.pixel(0, 0));
    EXPECT_EQ(five.PixelAddress(0, 1), five.pixel(0, 0) + 15);
    EXPECT_EQ(five.PixelAddress(5, 0), nullptr);
    EXPECT_EQ(five.PixelAddress(0, -1), nullptr);

    ktPicture one = numbered(4, 1, 32);
    ktPicture before(one);
    one.flipVertical();
    EXPECT_EQ(std::memcmp(one.pixel(0, 0), before.pixel(0, 0), 16), 0);
    five.flipVertical();
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(rgbAt(five, x, 0), rgbAt(copy, x, 2));
        EXPECT_EQ(rgbAt(five, x, 1), rgbAt(copy, x, 1)); // the middle row stays
        EXPECT_EQ(rgbAt(five, x, 2), rgbAt(copy, x, 0));
    }
}

// Pictures of both depths (the viewer's are 32-bit, with a fourth byte the device never shows); a width of 5 pads a
// 24-bit DIB row.
TEST(PictureTest, DrawnThroughADeviceWholeOrInPart) {
    for (int32_t bits : {24, 32}) {
        SCOPED_TRACE(bits);
        win32::resetDesktop();
        const ktPicture five = numbered(5, 3, bits);
        ktPicture target(8, 6, 24);
        {
            ktDevice device(target);
            drawPictureAt(device, five, 1, 2);
            drawPicturePart(device, five, ktRect(3, 1, 5, 3), ktRect(6, 0, 0, 0)); // a 2 x 2 part, unscaled
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(rgbAt(target, 1 + x, 2 + y), rgbAt(five, x, y)) << x << "," << y;
        EXPECT_EQ(rgbAt(target, 6, 0), rgbAt(five, 3, 1));
        EXPECT_EQ(rgbAt(target, 7, 1), rgbAt(five, 4, 2));
        EXPECT_EQ(rgbAt(target, 0, 0), 0u);
        win32::resetDesktop();
    }
}

// A frame read back from OpenGL keeps its bottom row first: drawn in that order it shows the right way up, the same
// pixels as the picture turned first.
TEST(PictureTest, RowsStoredBottomFirstAreDrawnTheRightWayUp) {
    for (int32_t bits : {24, 32}) {
        SCOPED_TRACE(bits);
        win32::resetDesktop();
        const ktPicture frame = numbered(5, 3, bits);
        ktPicture turned(frame);
        turned.flipVertical();
        ktPicture direct(7, 5, 24), reference(7, 5, 24);
        {
            ktDevice device(direct);
            drawPictureAt(device, frame, 1, 2, RowOrder::BottomFirst);
        }
        {
            ktDevice device(reference);
            drawPictureAt(device, turned, 1, 2);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(rgbAt(direct, x, y), rgbAt(reference, x, y)) << x << "," << y;
        for (int x = 0; x < 5; ++x) EXPECT_EQ(rgbAt(direct, 1 + x, 2), rgbAt(frame, x, 2));
        win32::resetDesktop();
    }
}

} // namespace
} // namespace qx
