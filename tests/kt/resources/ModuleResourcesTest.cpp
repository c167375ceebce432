// The module's resources: every bitmap at the size its windows rely on, the dialog templates as the windows lay
// them out, and the artwork as a person looked at it (golden images).
#include "resources/ModuleResources.h"
#include "kt/draw/PictureResource.h"
#include "platform/win32/Win32.h"
#include "resources/Artwork.h"
#include "scene/platform/ModulePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {
namespace {

using namespace win32;

// Checks the module's resources in two ways: through the Win32 lookup calls, and through the
// decoder that turns a bitmap's bytes into a picture. The fixture resets the desktop and then
// makes sure the resource tables are filled, so every test that uses it can look up ids by this
// module handle. Sizes and dialog fields are compared with tables in the tests, while the artwork
// is drawn into images and compared with stored PNG files. The last test needs no fixture, because
// it decodes a small bitmap built in memory and then damaged copies of it.
HINSTANCE module() {
    return static_cast<HINSTANCE>(moduleHandle());
}

class ModuleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDesktop();
        // Refills the tables if they were cleared, so a test does not depend on what an earlier
        // one left behind.
        ensureModuleResources();
    }
    void TearDown() override { resetDesktop(); }
};

TEST_F(ModuleResourcesTest, EveryBitmapHasItsSize) {
    struct Expected {
        int32_t id, width, height;
    };
    const Expected table[] = {
        {103, 24, 22}, {356, 24, 22},   {208, 24, 22},  {310, 24, 22},    {206, 24, 22},    {349, 7, 13},
        {352, 7, 13},  {341, 25, 13},   {346, 25, 13},  {347, 13, 11},    {348, 12, 17},    {311, 318, 6},
        {317, 37, 32}, {180, 13, 13},   {185, 13, 13},  {320, 47, 18},    {321, 47, 18},    {323, 20, 20},
        {324, 20, 20}, {102, 639, 433}, {134, 191, 14}, {133, 191, 14},   {187, 192, 14},   {186, 192, 14},
        {325, 18, 16}, {355, 18, 16},   {338, 18, 16},  {1024, 633, 376}, {1025, 633, 376},
    };
    for (const Expected& e : table) {
        // A missing id gives a picture of width 0 rather than a null pointer, so a lost bitmap
        // fails the size checks below instead of crashing the test.
        auto p = pictureFromResource(module(), e.id);
        EXPECT_EQ(p->width(), e.width) << e.id;
        EXPECT_EQ(p->height(), e.height) << e.id;
    }
    // Every listed bitmap loads at its listed size; the palette sets are complete (46 tool pictures, 9 of the
    // profile palette of its own).
    for (const ArtworkInfo& a : artworkList()) {
        auto p = pictureFromResource(module(), a.id);
        EXPECT_EQ(p->width(), a.width) << a.id;
        EXPECT_EQ(p->height(), a.height) << a.id;
    }
    // The terms add up to 97 and stand for groups of pictures. Adding or removing artwork means
    // changing the matching term.
    EXPECT_EQ(artworkList().size(), 46u + 9u + 4u + 6u + 2u + 1u + 1u + 6u + 2u + 2u + 1u + 5u + 10u + 2u);
}

TEST_F(ModuleResourcesTest, BitmapAndCursorOfOneIdAreDifferentResources) {
    HRSRC bitmap = FindResourceA(module(), MAKEINTRESOURCEA(208), RT_BITMAP);
    HRSRC cursor = FindResourceA(module(), MAKEINTRESOURCEA(208), RT_CURSOR);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(bitmap, cursor);
    // The cursor's bytes are decoded as a packed DIB from their first byte, with the resource's
    // own size as the limit.
    auto cursorPicture = pictureFromPackedDib(static_cast<const uint8_t*>(LockResource(LoadResource(module(), cursor))),
                                              SizeofResource(module(), cursor));
    EXPECT_EQ(cursorPicture->width(), kCursorSize);
    EXPECT_NE(FindResourceA(module(), MAKEINTRESOURCEA(209), RT_ICON), nullptr);
    EXPECT_EQ(FindResourceA(module(), MAKEINTRESOURCEA(9999), RT_BITMAP), nullptr);
    // The error code has to be read straight after the failed lookup, before another call can
    // replace it.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(pictureFromResource(module(), 9999)->width(), 0);
}

TEST_F(ModuleResourcesTest, ClearedTablesComeBack) {
    clearResources();
    EXPECT_EQ(FindResourceA(module(), MAKEINTRESOURCEA(1000), RT_DIALOG), nullptr);
    ensureModuleResources();
    EXPECT_NE(FindResourceA(module(), MAKEINTRESOURCEA(1000), RT_DIALOG), nullptr);
}

// Finds a template by id and returns null if there is none. The pointer leads into the resource
// data, so the caller must not free it, and it should not be kept across clearResources.
const DialogTemplate* dialog(int id) {
    HRSRC found = FindResourceA(module(), MAKEINTRESOURCEA(static_cast<uintptr_t>(id)), RT_DIALOG);
    if (!found) return nullptr;
    return static_cast<const DialogTemplate*>(LockResource(LoadResource(module(), found)));
}

// Returns the first item with this id, or null if the dialog has none. The template itself must
// not be null.
const DialogItemTemplate* item(const DialogTemplate* t, int id) {
    for (int i = 0; i < t->itemCount; ++i) {
        if (t->items[i].id == id) return &t->items[i];
    }
    return nullptr;
}

TEST_F(ModuleResourcesTest, DialogTemplatesAsTheWindowsLayThemOut) {
    struct Expected {
        int id;
        int cx, cy, itemCount;
        const char* caption;
    };
    const Expected dialogs[] = {
        {1000, 231, 97, 4, "Quendrix"}, {172, 180, 66, 4, "Dialog"}, {173, 280, 100, 8, "Open Illustrator file"},
        {300, 280, 35, 2, "Open"},      {301, 282, 82, 12, "Open"},  {302, 280, 73, 6, "Import file"},
    };
    for (const Expected& e : dialogs) {
        const DialogTemplate* t = dialog(e.id);
        // Stops the whole test on a missing template. The direct uses of dialog(1000), dialog(173)
        // and the others further down rely on this check having passed.
        ASSERT_NE(t, nullptr) << e.id;
        EXPECT_EQ(t->cx, e.cx) << e.id;
        EXPECT_EQ(t->cy, e.cy) << e.id;
        EXPECT_EQ(t->itemCount, e.itemCount) << e.id;
        EXPECT_STREQ(t->caption, e.caption) << e.id;
        EXPECT_STREQ(t->fontFace, "MS Sans Serif");
        EXPECT_EQ(t->pointSize, 8);
    }
    const DialogTemplate* alert = dialog(1000);
    EXPECT_EQ(alert->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    const DialogItemTemplate* ok = item(alert, 1);
    ASSERT_NE(ok, nullptr);
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared as a whole.
    EXPECT_EQ(ok->style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(ok->x, 165);
    EXPECT_EQ(ok->y, 70);
    EXPECT_EQ(item(alert, 10)->x, 23);
    EXPECT_EQ(item(alert, 11)->cx, 211);
    EXPECT_EQ(dialog(173)->style, 0x54C80444u);
    const DialogItemTemplate* scale = item(dialog(301), 1017);
    ASSERT_NE(scale, nullptr);
    EXPECT_STREQ(scale->className, "EDIT");
    EXPECT_EQ(scale->x, 224);
    EXPECT_EQ(item(dialog(302), 1018)->y, 48);
    constexpr DWORD kAutoHScroll = 0x0080; // ES_AUTOHSCROLL
    EXPECT_EQ(item(dialog(172), 1003)->style & kAutoHScroll, kAutoHScroll);
    EXPECT_EQ(item(dialog(172), 1003)->style & WS_BORDER, WS_BORDER);
}

// All the small artwork side by side on one sheet, in id order, with its large pieces apart.
Image contactSheet() {
    constexpr int kColumns = 12;
    constexpr int kCell = 52;
    int count = 0;
    for (const ArtworkInfo& a : artworkList()) {
        // Leaves a margin of 2 pixels on each side of a cell, so only pictures up to 48 x 48
        // count. The drawing loop must apply the same limit, or the sheet's height would not match
        // what is drawn.
        if (a.width <= kCell - 4 && a.height <= kCell - 4) ++count;
    }
    Image sheet;
    sheet.width = kColumns * kCell;
    // Rounds up to whole rows: 13 pictures give (13 + 11) / 12 = 2 rows, so 104 pixels.
    sheet.height = ((count + kColumns - 1) / kColumns) * kCell;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height), 0x404040);
    int n = 0;
    for (const ArtworkInfo& a : artworkList()) {
        if (a.width > kCell - 4 || a.height > kCell - 4) continue;
        auto p = pictureFromResource(module(), a.id);
        // The 13th picture has n = 12 and lands in column 0 of row 1, at x0 = 2 and y0 = 54. A
        // picture added early in the list moves all later ones, so the golden sheet must then be
        // written again.
        int x0 = (n % kColumns) * kCell + 2, y0 = (n / kColumns) * kCell + 2;
        for (int y = 0; y < p->height(); ++y) {
            for (int x = 0; x < p->width(); ++x) {
                const uint8_t* px = p->pixel(x, y);
                // Pixels are stored blue, green, red, while the image wants 0xRRGGBB.
                sheet.pixels[static_cast<size_t>(y0 + y) * static_cast<size_t>(sheet.width) + x0 + x] =
                    (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
            }
        }
        ++n;
    }
    return sheet;
}

Image pictureImage(int32_t id) {
    auto p = pictureFromResource(module(), id);
    Image image;
    image.width = p->width();
    image.height = p->height();
    for (int y = 0; y < p->height(); ++y) {
        for (int x = 0; x < p->width(); ++x) {
            const uint8_t* px = p->pixel(x, y);
            image.pixels.push_back((uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0]);
        }
    }
    return image;
}

void expectGolden(const Image& image, const std::string& name) {
    // Writing does not replace the comparison: the image is still checked against the file in the
    // test data, so new goldens count only once they are there.
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(writePng(std::string(dir) + "/" + name, image));
    }
    Image golden;
    std::string error;
    // A fatal failure leaves only this helper, so the caller still goes on to its next image.
    ASSERT_TRUE(readPng(std::string(QX_TEST_DATA) + "/kt/resources/" + name, golden, error)) << error;
    ImageDifference d = compareImages(image, golden);
    EXPECT_TRUE(d.sameSize) << name;
    // Text is anti-aliased by FreeType: allow small differences between its versions.
    EXPECT_LE(d.largestChannelDifference, 48) << name;
    // Up to one pixel in fifty may differ. For the 639 x 433 skin that is 276687 / 50 = 5533
    // pixels.
    EXPECT_LE(d.differingPixels, image.width * image.height / 50) << name;
}

TEST_F(ModuleResourcesTest, ArtworkLooksAsLookedAt) {
    expectGolden(contactSheet(), "artwork.png");
    expectGolden(pictureImage(102), "skin.png");
    expectGolden(pictureImage(1025), "help-panel.png");
}

TEST(PictureResourceTest, DamagedBitmapsGiveEmptyPictures) {
    // A 2 x 2 eight-bit bitmap with a two-colour palette, rows bottom-up and padded to four bytes.
    uint8_t dib[40 + 8 + 8] = {};
    // The offsets are those of BITMAPINFOHEADER: width at 4, height at 8, planes at 12, bits per
    // pixel at 14. Fields are little-endian, so one byte is enough for each small value.
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 8;
    dib[32] = 2;        // colours used
    dib[40] = 0xFF;     // colour 0: blue
    dib[44 + 2] = 0xFF; // colour 1: red
    dib[48] = 1;        // bottom row: red, blue
    dib[52 + 1] = 1;    // top row: blue, red
    auto p = pictureFromPackedDib(dib, sizeof dib);
    ASSERT_EQ(p->width(), 2);
    // Row 0 of the picture is the top one, so the first stored row, at byte 48, must come out as y
    // = 1.
    EXPECT_EQ(p->pixel(0, 1)[2], 0xFF); // bottom-left red
    EXPECT_EQ(p->pixel(0, 0)[0], 0xFF); // top-left blue
    EXPECT_EQ(p->pixel(1, 0)[2], 0xFF);

    struct Damage {
        const char* what;
        size_t size;
        void (*apply)(uint8_t*);
    };
    // Single bytes are enough to break the header. Setting d[33] to 2 makes 2 + 512 = 514 colours
    // where eight bits allow 256, d[7] sets the sign bit of the width, and d[1] makes the header
    // 40 + 256 = 296 bytes long in a 56-byte buffer.
    const Damage damages[] = {
        {"shorter than its rows", sizeof dib - 1, [](uint8_t*) {}},
        {"shorter than a header", 20, [](uint8_t*) {}},
        {"palette larger than eight bits allow", sizeof dib, [](uint8_t* d) { d[33] = 2; }},
        {"negative width", sizeof dib, [](uint8_t* d) { d[7] = 0x80; }},
        {"huge height", sizeof dib, [](uint8_t* d) { d[10] = 0x7F; }},
        {"compressed", sizeof dib, [](uint8_t* d) { d[16] = 1; }},
        {"sixteen bits", sizeof dib, [](uint8_t* d) { d[14] = 16; }},
        {"header larger than the bytes", sizeof dib, [](uint8_t* d) { d[1] = 1; }},
    };
    for (const Damage& damage : damages) {
        uint8_t copy[sizeof dib];
        // Each case starts from the intact bitmap, so one damage cannot hide behind another.
        std::memcpy(copy, dib, sizeof dib);
        damage.apply(copy);
        auto q = pictureFromPackedDib(copy, damage.size);
        EXPECT_EQ(q->width(), 0) << damage.what;
        EXPECT_FALSE(q->isValid()) << damage.what;
    }
    EXPECT_FALSE(pictureFromPackedDib(nullptr, 0)->isValid());
}

} // namespace
} // namespace qx
