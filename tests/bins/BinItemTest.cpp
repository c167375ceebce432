// Swatches: the thumbnail cache, the defaultObject flag of placed swatches, the swatch block in both thumbnail
// forms and its reading back, and renames.
#include "tests/bins/BinFixtures.h"

#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/MaterialX.h"
#include "scene/material/ThumbnailModes.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/support/EachCase.h"

#include <string>

namespace qx {
namespace {

using test::CountingSwatch;

// The save mode and the Mac file flag are set through free functions, so a value set by one test
// would still hold in the next. Resetting before as well as after keeps a test independent of
// whatever ran earlier.
class ThumbnailModesReset : public testing::Test {
protected:
    void SetUp() override { resetThumbnailModes(); }
    void TearDown() override { resetThumbnailModes(); }
};

// Builds the text expected for row y of a CountingSwatch picture: for each pixel the bytes x, y
// and render count, in the order in which the swatch stores them. Pixel x = 18 in row 1 of a first
// render gives 120101.
std::string hexRow(int32_t width, int32_t y, int32_t renders) {
    static const char digits[] = "0123456789abcdef";
    std::string row;
    for (int32_t x = 0; x < width; ++x)
        for (int32_t b : {x, y, renders}) {
            // High digit first, in lower case; the masks keep the low byte of the value, as the
            // cast to uint8_t does in the swatch's render.
            row += digits[(b >> 4) & 15];
            row += digits[b & 15];
        }
    return row;
}

TEST(QuendBinItem, FreshSwatchIsUnplacedUnselectedDirtyWithoutPicture) {
    CountingSwatch s;
    EXPECT_EQ(s.row(), -1);
    EXPECT_EQ(s.column(), -1);
    EXPECT_EQ(s.selectionState(), 0);
    EXPECT_TRUE(s.isThumbnailDirty());
    // A size of -1 asks for the stored picture and does not render, which is why the count below
    // stays 0.
    EXPECT_EQ(s.thumbnail(-1, -1), nullptr);
    EXPECT_EQ(s.renders, 0);
    EXPECT_STREQ(s.name(), "unnamed");
}

TEST(QuendBinItem, ThumbnailRendersOncePerSizeAndAfterMarkedDirty) {
    CountingSwatch s;
    ASSERT_NE(s.thumbnail(40, 40), nullptr);
    ASSERT_NE(s.thumbnail(40, 40), nullptr);
    // The render count tells whether the second request rendered again.
    EXPECT_EQ(s.renders, 1);
    EXPECT_FALSE(s.isThumbnailDirty());
    // The cache holds one picture. A request for another size renders again and replaces it, so
    // the stored picture is 60 wide afterwards.
    ASSERT_NE(s.thumbnail(60, 60), nullptr);
    EXPECT_EQ(s.renders, 2);
    EXPECT_EQ(s.thumbnail(-1, -1)->width(), 60);
    s.markThumbnailDirty();
    s.thumbnail(60, 60);
    EXPECT_EQ(s.renders, 3);
    s.setThumbnailDirty(true);
    s.thumbnail(60, 60);
    EXPECT_EQ(s.renders, 4);
    // Asking for the stored picture never renders.
    s.setThumbnailDirty(true);
    // One negative side is enough to make this a request for the stored picture, even while the
    // swatch is dirty.
    s.thumbnail(-1, 60);
    EXPECT_EQ(s.renders, 4);
    s.setThumbnail(nullptr);
    // The flag was already set above, so this shows that dropping the picture does not clear it.
    EXPECT_TRUE(s.isThumbnailDirty());
}

TEST(QuendBinItem, PlacingSetsTheNamedMembersDefaultFlagAndUnplacingClearsIt) {
    SceneX scene("bins");
    auto* material = new MaterialX(&scene, "chrome");
    CountingSwatch s(&scene);
    // The swatch is tied to the material by name alone: it takes the material's own name
    // reference, and namedMember() finds the material through it.
    s.setName(material->nameRef(), nullptr);
    EXPECT_EQ(s.namedMember(), material);
    // The member's flag is set only when row and column are both zero or more, so 0, -1 counts as
    // unplaced. The cases alternate between placed and unplaced, so each one has to change the
    // flag the case before it left.
    struct Case {
        int32_t row, column;
        bool flag;
    } cases[] = {{0, 3, true}, {-1, -1, false}, {2, 0, true}, {-2, -2, false}, {0, 0, true}, {0, -1, false}};
    test::eachCase(cases, [&](const Case& c) {
        s.setBinPosition(c.row, c.column);
        EXPECT_EQ(s.row(), c.row);
        EXPECT_EQ(s.column(), c.column);
        EXPECT_EQ(material->isDefaultObject(), c.flag);
    });
    // A handle that names nothing: only the coordinates change.
    CountingSwatch loose(&scene);
    loose.setBinPosition(1, 1);
    EXPECT_EQ(loose.row(), 1);
    EXPECT_TRUE(loose.isPlaced());
}

TEST_F(ThumbnailModesReset, BlockInTextFormIsFiveLinesWithBlankLinesThenFortyHexRows) {
    // Mode 1 writes the picture as rows of hexadecimal text; mode 0 writes its raw bytes.
    setThumbnailSaveMode(1);
    CountingSwatch s;
    s.setName(NameRef(globalNameRegistry(), "Gold"), nullptr);
    s.setBinPosition(0, 2);
    // The picture has to exist before the block is written, since writing takes the stored one.
    // This is the first render, hence the render count 1 passed to hexRow below.
    s.thumbnail(40, 40);
    test::MemorySceneStream stream(nullptr);
    ASSERT_EQ(s.writeObject(stream), 0);
    std::string want =
        " begin CountingSwatch\n\n  Name \"Gold\"\n\n  BinPosition 0 2\n\n  ThumbnailSize 40 40\n\n  Thumbnail\n\n";
    for (int32_t y = 0; y < 40; ++y) want += "  " + hexRow(40, y, 1) + "\n";
    want += " end CountingSwatch\n\n";
    EXPECT_EQ(stream.out, want);
    // 40 pixels of 3 bytes at 2 digits each make 240 characters in a row.
    EXPECT_EQ(hexRow(40, 0, 1).size(), 240u);
}

TEST_F(ThumbnailModesReset, BlockInRawFormHoldsExactlyTheRowBytes) {
    setThumbnailSaveMode(0);
    CountingSwatch s;
    s.setName(NameRef(globalNameRegistry(), "Gold"), nullptr);
    s.setBinPosition(0, 2);
    s.thumbnail(40, 40);
    test::MemorySceneStream stream(nullptr);
    ASSERT_EQ(s.writeObject(stream), 0);
    const std::string head =
        " begin CountingSwatch\n\n  Name \"Gold\"\n\n  BinPosition 0 2\n\n  ThumbnailSize 40 40\n\n  BinaryThumbnail\n";
    const std::string tail = " end CountingSwatch\n\n";
    // The subtraction in the substr call below is unsigned. With output shorter than head and tail
    // together it would wrap, so the test stops here instead.
    ASSERT_GT(stream.out.size(), head.size() + tail.size());
    EXPECT_EQ(stream.out.substr(0, head.size()), head);
    EXPECT_EQ(stream.out.substr(stream.out.size() - tail.size()), tail);
    // 40 x 40 pixels of 3 bytes are 4800. The exact count also shows that nothing is put between
    // rows, nor a line break between the last pixel and the end line.
    EXPECT_EQ(stream.out.size() - head.size() - tail.size(), 4800u);
}

// Writing never renders by itself: without a stored picture the block has neither a size line nor
// a thumbnail line. An unplaced swatch still writes its position, as -1 -1.
TEST_F(ThumbnailModesReset, SwatchWithoutPictureWritesNameAndPositionWithQuotesEscaped) {
    struct Case {
        const char* name;
        const char* written;
    } cases[] = {
        {"Plain", "Plain"},
        {"Say \"hi\"", "Say \\\"hi\\\""},
        // A trailing backslash would escape the closing quote; it is left out so the block reads back.
        {"Path\\", "Path"},
    };
    test::eachCase(cases, [&](const Case& c) {
        CountingSwatch s;
        s.setName(NameRef(globalNameRegistry(), c.name), nullptr);
        test::MemorySceneStream stream(nullptr);
        ASSERT_EQ(s.writeObject(stream), 0);
        EXPECT_EQ(stream.out, std::string(" begin CountingSwatch\n\n  Name \"") + c.written +
                                  "\"\n\n  BinPosition -1 -1\n\n end CountingSwatch\n\n");
    });
}

// Writes a swatch with a 7 x 5 picture and reads the block into a fresh one.
void roundTrip(int32_t saveMode, const char* name) {
    // One test calls this twice, so the fixture's own reset does not run between the two forms.
    resetThumbnailModes();
    setThumbnailSaveMode(saveMode);
    test::TempFolder dir;
    CountingSwatch s;
    s.setName(NameRef(globalNameRegistry(), name), nullptr);
    s.setBinPosition(4, 1);
    // Width and height differ, so that exchanged sides would show in the checks on the picture
    // read back.
    s.thumbnail(7, 5);
    const std::string text = test::writeBlockToFile(s, dir.file("block.txt"));
    CountingSwatch back;
    // The helper skips the two tokens of the begin line and runs the rest of the block as commands
    // on the fresh swatch, up to its end line.
    ASSERT_EQ(test::readBlockFromFile(back, dir.file("read.txt"), text), 0);
    EXPECT_STREQ(back.name(), name);
    EXPECT_EQ(back.row(), 4);
    EXPECT_EQ(back.column(), 1);
    // Asking for the stored picture cannot render, so the pixels compared below come from the file
    // and not from a new render.
    ktPicture* p = back.thumbnail(-1, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(back.isThumbnailDirty());
    ASSERT_EQ(p->width(), 7);
    ASSERT_EQ(p->height(), 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(p->pixel(x, y)[c], s.thumbnail(-1, -1)->pixel(x, y)[c]);
    // Written again, the block is the same text.
    EXPECT_EQ(test::writeBlockToFile(back, dir.file("again.txt")), text);
}

TEST_F(ThumbnailModesReset, BlockReadsBackEqualInBothForms) {
    roundTrip(0, "Raw \"one\"");
    roundTrip(1, "Text one");
}

TEST_F(ThumbnailModesReset, OlderFourBytePixelsDropTheFirstByte) {
    test::TempFolder dir;
    // With this flag a pixel in the file has four bytes. The first is dropped and the other three
    // are stored in reverse, so ff 10 20 30 becomes 30, 20, 10 in the picture. Three-byte pixels
    // keep their order.
    setMacFileFlag(true);
    CountingSwatch s;
    // Two pixels: pad, red, green, blue each; and the same in raw form.
    const std::string text = "begin CountingSwatch\r\n Name \"m\"\r\n ThumbnailSize 2 1\r\n Thumbnail\r\n"
                             " ff102030ff405060\r\n end CountingSwatch\r\n";
    ASSERT_EQ(test::readBlockFromFile(s, dir.file("mac.txt"), text), 0);
    ktPicture* p = s.thumbnail(-1, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pixel(0, 0)[0], 0x30);
    EXPECT_EQ(p->pixel(0, 0)[1], 0x20);
    EXPECT_EQ(p->pixel(0, 0)[2], 0x10);
    EXPECT_EQ(p->pixel(1, 0)[2], 0x40);

    CountingSwatch raw;
    std::string bytes = "begin CountingSwatch\n Name \"m\"\n ThumbnailSize 2 1\n BinaryThumbnail\n";
    bytes += std::string("\xff\x10\x20\x30\xff\x40\x50\x60", 8);
    // The end line follows the eighth pixel byte directly, as in a written raw block, so the
    // reader must take exactly 2 x 1 x 4 bytes to find it.
    bytes += " end CountingSwatch\n";
    ASSERT_EQ(test::readBlockFromFile(raw, dir.file("macraw.txt"), bytes), 0);
    ASSERT_NE(raw.thumbnail(-1, -1), nullptr);
    // The last byte of the second group, 60, comes first in the stored pixel. The Mac flag is
    // still set from the text case above.
    EXPECT_EQ(raw.thumbnail(-1, -1)->pixel(1, 0)[0], 0x60);
}

TEST_F(ThumbnailModesReset, DamagedThumbnailsAndPositionsAreRefusedWithoutFailingTheBlock) {
    test::TempFolder dir;
    // Damage costs only the damaged value: the block still reads with result 0. Row 70000 does not
    // fit 16 signed bits and is held at 32767 while its column 2 is kept. A position with one
    // negative number, 3 -4, leaves the swatch unplaced with -1 in both.
    struct Case {
        std::string what, text;
        bool picture;
        int32_t row, column;
    } cases[] = {
        {"a size beyond a thumbnail's", " ThumbnailSize 100000 100000\n", false, -1, -1},
        {"a negative size", " ThumbnailSize -5 4\n", false, -1, -1},
        {"a short text row", " ThumbnailSize 2 1\n Thumbnail\n 0102\n", false, -1, -1},
        {"a row that is no hexadecimal", " ThumbnailSize 1 1\n Thumbnail\n zz0102\n", false, -1, -1},
        {"rows without a size", " Thumbnail\n 010203\n", false, -1, -1},
        {"a whole text row", " ThumbnailSize 1 1\n Thumbnail\n 010203\n", true, -1, -1},
        {"an unreadable position", " BinPosition x y\n", false, -1, -1},
        {"a row past 16 bits", " BinPosition 70000 2\n", false, 32767, 2},
        {"a half-placed position", " BinPosition 3 -4\n", false, -1, -1},
    };
    test::eachCase(cases, [&](const Case& c) {
        CountingSwatch s;
        const std::string text = "begin CountingSwatch\n" + c.text + " end CountingSwatch\n";
        EXPECT_EQ(test::readBlockFromFile(s, dir.file("bad.txt"), text), 0) << c.what;
        // The stored picture is asked for, since a request with a real size would render one and
        // hide the refusal.
        EXPECT_EQ(s.thumbnail(-1, -1) != nullptr, c.picture) << c.what;
        EXPECT_EQ(s.row(), c.row) << c.what;
        EXPECT_EQ(s.column(), c.column) << c.what;
    });
    // Raw rows cut short by the end of the file leave no picture and no overrun.
    CountingSwatch s;
    std::string bytes = "begin CountingSwatch\n ThumbnailSize 4 4\n BinaryThumbnail\n";
    // Ten bytes of the 4 x 4 x 3 = 48 that the size line promises, with no end line after them.
    bytes += std::string(10, '\x7f');
    EXPECT_EQ(test::readBlockFromFile(s, dir.file("short.txt"), bytes), 0);
    EXPECT_EQ(s.thumbnail(-1, -1), nullptr);
}

TEST(QuendBinItem, RenameRefusesTakenAndReservedNamesAndFollowsTheMember) {
    SceneX scene("bins");
    auto* material = new MaterialX(&scene, "chrome");
    new MaterialX(&scene, "brass");
    CountingSwatch s(&scene);
    s.setName(material->nameRef(), nullptr);
    int32_t undos = 0, redos = 0;
    // Taken by another material, reserved by its leading bar, and ending in a backslash, which
    // would escape the closing quote in the written block.
    for (const char* refused : {"brass", "|ExtMap2", "ends\\"}) {
        EXPECT_FALSE(s.rename(refused)) << refused;
        EXPECT_STREQ(material->name(), "chrome");
    }
    getUndoState(scene, undos, redos);
    // A refused rename must leave no undo level behind, or the user would have a step that undoes
    // nothing.
    EXPECT_EQ(undos, 0);
    EXPECT_TRUE(s.rename("steel"));
    // The member itself is renamed and the swatch's name moves with it, so the swatch still finds
    // its material by name.
    EXPECT_STREQ(material->name(), "steel");
    EXPECT_STREQ(s.name(), "steel");
    getUndoState(scene, undos, redos);
    EXPECT_EQ(undos, 1);
    // A swatch that names nothing cannot rename.
    CountingSwatch loose(&scene);
    EXPECT_FALSE(loose.rename("free"));
}

} // namespace
} // namespace qx
