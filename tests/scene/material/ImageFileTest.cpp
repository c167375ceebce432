/*
 * Checks how an ImageFile is written as text and read back, who owns its thumbnail, and how relink
 * repairs its path. The text tests compare the output of textOf with an exact string, cut off its
 * first line and give the rest to readInto, which fills a second object. Pictures go in through
 * pictureOf and come out through bytesOf as blue, green, red triples, so both thumbnail forms can
 * be compared with the same bytes. The save mode and the Mac flag are set outside the objects and
 * would carry over into later tests, so tests that change them use the fixture, which resets them.
 */
#include "scene/material/ImageFile.h"

#include "scene/material/ThumbnailModes.h"
#include "scene/ports/ktPicture.h"
#include "tests/scene/material/MaterialTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace qx {
namespace {

using test::MaterialScene;
using test::readInto;
using test::textOf;

// A picture whose pixels are given as blue, green, red bytes, row after row.
std::unique_ptr<ktPicture> pictureOf(int32_t w, int32_t h, const std::string& bgr) {
    // bgr must hold 3 * w * h bytes, as nothing here checks its length. In a picture 2 wide, pixel
    // (1, 0) starts at byte 3 * (0 * 2 + 1) = 3.
    auto p = std::make_unique<ktPicture>(w, h, 24);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c) p->pixel(x, y)[c] = static_cast<uint8_t>(bgr[size_t(3 * (y * w + x) + c)]);
    return p;
}

// Goes through pixel() for each pixel, so the order and padding of rows in memory do not affect
// the comparison.
std::string bytesOf(const ktPicture& p) {
    std::string out;
    for (int32_t y = 0; y < p.height(); ++y)
        for (int32_t x = 0; x < p.width(); ++x) out.append(reinterpret_cast<const char*>(p.pixel(x, y)), 3);
    return out;
}

// The 2 x 1 picture with a pure red left pixel and a pure blue right one.
const std::string kRedBlue("\x00\x00\xff\xff\x00\x00", 6);

class ImageFileText : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early does not leave its modes to
    // the next one.
    void TearDown() override { resetThumbnailModes(); }
    MaterialScene scene;
};

TEST_F(ImageFileText, PathOnlyWritesNameAndImageLines) {
    auto* file = new ImageFile(&scene, "ImageFile1");
    file->setPath("C:\\maps\\stone \"old\".tga");
    // Quotes inside the path get a backslash, but the path's own backslashes are not doubled.
    const std::string text = "begin ImageFile\n\n name \"ImageFile1\"\n\n image \"C:\\maps\\stone \\\"old\\\".tga\"\n\n"
                             "end ImageFile\n\n";
    EXPECT_EQ(textOf(*file), text);

    auto* back = new ImageFile(&scene, "copy");
    // readInto gets the text after the "begin ImageFile" line, since an object reads only its own
    // body.
    ASSERT_EQ(readInto(*back, text.substr(text.find('\n') + 1)), 0);
    EXPECT_STREQ(back->path(), file->path());
    EXPECT_EQ(back->thumbnail(), nullptr);
}

TEST_F(ImageFileText, ThumbnailInBothFormsRoundTrips) {
    struct Case {
        int32_t saveMode;
        std::string rows;
    };
    // In mode 0 the six raw bytes run straight into "end ImageFile", so the reader has to take
    // exactly 3 * 2 * 1 bytes. In mode 1 the same bytes are twelve hex digits on a line of their
    // own.
    const Case cases[] = {
        {0, " ThumbnailSize 2 1\n\n BinaryThumbnail\n" + kRedBlue},
        {1, " ThumbnailSize 2 1\n\n Thumbnail\n\n 0000ffff0000\n"},
    };
    qx::test::eachCase(cases, [&](const Case& c) {
        setThumbnailSaveMode(c.saveMode);
        auto* file = new ImageFile(&scene, "f");
        file->setPath("red-blue.tga");
        file->setThumbnail(pictureOf(2, 1, kRedBlue));
        const std::string text =
            "begin ImageFile\n\n name \"f\"\n\n image \"red-blue.tga\"\n\n" + c.rows + "end ImageFile\n\n";
        EXPECT_EQ(textOf(*file), text) << c.saveMode;

        auto* back = new ImageFile(&scene, "g");
        ASSERT_EQ(readInto(*back, text.substr(text.find('\n') + 1)), 0);
        ASSERT_NE(back->thumbnail(), nullptr);
        EXPECT_EQ(bytesOf(*back->thumbnail()), kRedBlue);
        // The comparison below includes the name line, so the copy must be called "f" too.
        back->rename("f");
        EXPECT_EQ(textOf(*back), text);
        // Both objects go before the next case, which makes an "f" and a "g" in the same scene
        // again.
        delete back;
        delete file;
    });
}

TEST_F(ImageFileText, MacFilesHoldFourBytesPerPixelRedFirst) {
    setMacFileFlag(true);
    // The length 8 is given because the bytes include zeros, at which a plain literal would end.
    // Of the pixel 07 ff 00 00, the leading 07 does not reach the picture, and the rest is turned
    // round to 00 00 ff.
    const std::string binary = std::string("ThumbnailSize 2 1 BinaryThumbnail\n") +
                               std::string("\x07\xff\x00\x00\x07\x00\x00\xff", 8) + " end ImageFile\n";
    const std::string text = "ThumbnailSize 2 1 Thumbnail 07ff0000070000ff end ImageFile\n";
    for (const std::string& input : {binary, text}) {
        auto* file = new ImageFile(&scene, "mac");
        ASSERT_EQ(readInto(*file, input), 0);
        ASSERT_NE(file->thumbnail(), nullptr);
        EXPECT_EQ(bytesOf(*file->thumbnail()), kRedBlue);
        delete file;
    }
}

// Sizes are checked before any picture is made; a refused size leaves no thumbnail, and the rows line then reads
// nothing.
TEST_F(ImageFileText, UnusableThumbnailSizesLeaveNoThumbnail) {
    // At three bytes per pixel a row of 1366 takes 4098 bytes; 1366 is refused as a height too,
    // even with a width of 1. The largest pair would overflow 32 bits if multiplied, and the last
    // is not a pair of numbers.
    const char* sizes[] = {"0 5", "5 0", "-3 4", "1366 1", "1 1366", "2147483647 2147483647", "x y"};
    for (const char* size : sizes) {
        auto* file = new ImageFile(&scene, "f");
        // Starting with a thumbnail shows that a refused size removes the old one, and does not
        // just fail to make a new one.
        file->setThumbnail(pictureOf(2, 1, kRedBlue));
        readInto(*file, std::string("ThumbnailSize ") + size + " Thumbnail end ImageFile\n");
        EXPECT_EQ(file->thumbnail(), nullptr) << size;
        delete file;
    }
    setMacFileFlag(true);
    auto* file = new ImageFile(&scene, "mac");
    // With four bytes per pixel a row of 1025 takes 4100 bytes, so the width limit is lower than
    // without the flag.
    readInto(*file, "ThumbnailSize 1025 1 end ImageFile\n");
    EXPECT_EQ(file->thumbnail(), nullptr);
}

// A thumbnail as wide as the binary form allows is still written whole as text, one row per line.
TEST_F(ImageFileText, WideBinaryThumbnailWritesAsText) {
    std::string wide;
    // Blue and green hold the low and high byte of x, so each column differs: x = 300 gives 44, 1,
    // 7. The run also contains zero, newline and quote bytes, which the binary reader must take as
    // plain data.
    for (int32_t x = 0; x < 1000; ++x) wide += std::string{char(x & 255), char(x >> 8), char(7)};
    auto* file = new ImageFile(&scene, "wide");
    readInto(*file, "ThumbnailSize 1000 1 BinaryThumbnail\n" + wide + " end ImageFile\n");
    ASSERT_NE(file->thumbnail(), nullptr);
    EXPECT_EQ(bytesOf(*file->thumbnail()), wide);

    setThumbnailSaveMode(1);
    const std::string text = textOf(*file);
    // 12 is the length of the searched text: nine letters, two newlines and a blank. The newlines
    // keep the search from stopping at "ThumbnailSize".
    const size_t rowStart = text.find("Thumbnail\n\n ") + 12;
    // 1000 pixels * 3 bytes * 2 digits = 6000, more than the 4094 digits that one writeHex call
    // fits in the line buffer.
    EXPECT_EQ(text.find('\n', rowStart) - rowStart, 6000u);
    auto* back = new ImageFile(&scene, "back");
    readInto(*back, text.substr(text.find('\n') + 1));
    ASSERT_NE(back->thumbnail(), nullptr);
    EXPECT_EQ(bytesOf(*back->thumbnail()), wide);
}

TEST(ImageFile, SetThumbnailRefusesPicturesWithoutPixels) {
    MaterialScene scene;
    auto* file = new ImageFile(&scene, "f");
    file->setThumbnail(std::make_unique<ktPicture>(0, 4, 24)); // deleted, not adopted
    EXPECT_EQ(file->thumbnail(), nullptr);

    ktPicture mine(2, 1, 24);
    // The picture is a local variable, so copyThumbnail has to make its own copy; setThumbnail
    // takes over the one it is given.
    file->copyThumbnail(&mine);
    ASSERT_NE(file->thumbnail(), nullptr);
    EXPECT_NE(file->thumbnail(), &mine);
    file->copyThumbnail(file->thumbnail()); // its own picture, copied before the old one goes
    EXPECT_EQ(file->thumbnail()->width(), 2);
    file->setThumbnail(nullptr);
    EXPECT_EQ(file->thumbnail(), nullptr);
}

TEST(ImageFile, CopiesOwnTheirThumbnails) {
    MaterialScene scene, other;
    auto* source = new ImageFile(&scene, "f");
    source->setPath("a.tga");
    source->setThumbnail(pictureOf(2, 1, kRedBlue));
    auto* named = new ImageFile(&other, "g", *source);
    auto* moded = new ImageFile(&other, *source, CopyMode::kCopyAnew);
    auto* assigned = new ImageFile(&other, "h");
    assigned->assign(*source);
    // The source goes before the checks, so a copy that only pointed to its path or thumbnail
    // would be caught reading freed memory.
    delete source;
    for (ImageFile* copy : {named, moded, assigned}) {
        EXPECT_STREQ(copy->path(), "a.tga");
        ASSERT_NE(copy->thumbnail(), nullptr);
        EXPECT_EQ(bytesOf(*copy->thumbnail()), kRedBlue);
    }
    // The constructor that takes a mode gets no name, so the copy takes the source's, which is
    // free in the other scene.
    EXPECT_STREQ(moded->name(), "f");
}

// Stands in for a disk search: it records the name it was asked for and answers as the test sets
// it.
class OneSearch : public ImageFileSearch {
public:
    // An empty optional means not found and leaves path untouched. Otherwise path, which must have
    // room for kPathSize bytes, receives the new location.
    std::optional<std::unique_ptr<ktPicture>> find(const char* fileName, char* path) override {
        asked = fileName;
        if (!found) return std::nullopt;
        std::snprintf(path, ImageFile::kPathSize, "/found/%s", fileName);
        return std::make_unique<ktPicture>(37, 32, 24);
    }
    bool found = true;
    std::string asked;
};

TEST(ImageFile, RelinkRepairsOnlyMissingDiskImages) {
    // A file that exists wherever the tests run from (compilers may give __FILE__ relative to the build).
    const std::string present = std::string(QX_TEST_DATA) + "/project/flattened.ktp";
    struct Case {
        const char* path;
        bool searchFinds;
        bool withSearch;
        // The name the search should receive; empty means it must not be called.
        const char* asked;
        const char* pathAfter;
        bool thumbnailAfter; // a 37 x 32 one from the search, or the old one kept
    };
    // Named images starting with "|" and files that exist are left alone. For others the search
    // gets only the part after the last slash or backslash, so "C:\gone\stone.tga" asks for
    // "stone.tga". If nothing is found, or there is no search, both path and thumbnail are
    // cleared.
    const Case cases[] = {
        {"|ExtMap3", true, true, "", "|ExtMap3", true},
        {present.c_str(), true, true, "", present.c_str(), true},
        {"C:\\gone\\stone.tga", true, true, "stone.tga", "/found/stone.tga", true},
        {"/gone/dir/marble.tga", false, true, "marble.tga", "", false},
        {"/gone/dir/marble.tga", false, false, "", "", false},
        {"/dev/null", false, true, "null", "", false}, // not a regular file
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps the name "f" free.
        MaterialScene scene;
        auto* file = new ImageFile(&scene, "f");
        file->setPath(c.path);
        file->setThumbnail(std::make_unique<ktPicture>(2, 1, 24));
        OneSearch search;
        search.found = c.searchFinds;
        file->relink(c.withSearch ? &search : nullptr);
        EXPECT_EQ(search.asked, c.asked) << c.path;
        EXPECT_STREQ(file->path(), c.pathAfter) << c.path;
        EXPECT_EQ(file->thumbnail() != nullptr, c.thumbnailAfter) << c.path;
    }
}

// Older files append a pair of numbers to image paths; they are not part of the path.
TEST(ImageFile, ImageLinesLoseTheTrailingNumberPair) {
    MaterialScene scene;
    auto* file = new ImageFile(&scene, "f");
    // Only ",0,0" is dropped; the single backslashes in the quoted path are kept as they are.
    readInto(*file, "image \"C:\\a\\b.tga,0,0\" end ImageFile\n");
    EXPECT_STREQ(file->path(), "C:\\a\\b.tga");
}

} // namespace
} // namespace qx
