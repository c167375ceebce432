/*
 * Checks how a ProfileT fills its glyph table from a font, what a failed load leaves behind, and
 * when its stored results are rebuilt. A font or hand-made square glyphs go in together with text,
 * kerning and layout values, and getCurves lays the text out and flattens it into outlines. Stamps
 * tie the steps together: a layout stamp level with the profile's own means the layout is current,
 * and touching the profile puts it behind again. The default font settings and the member class
 * table are shared state, so tests that depend on them set them up before creating profiles.
 */
#include "shapes/text/ProfileT.h"

#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/member/MemberClassTable.h"
#include "scene/member/SceneCopy.h"
#include "shapes/ShapeClasses.h"
#include "shapes/fonts/FontFile.h"
#include "shapes/text/TextSettings.h"
#include "tests/scene/member/FakeScene.h"
#include "tests/shapes/fonts/FontTestSupport.h"
#include "tests/shapes/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::FakeScene;
using test::squareGlyph;

// A new profile starts without a font here, so a test sees just the glyphs it loads or sets,
// unless it restores the default font path itself.
class ProfileTFont : public test::NoDefaultFont {};

TEST_F(ProfileTFont, LoadScalesTheFontBoxTo100) {
    const std::string path = installedFont("dejavu/DejaVuSans.ttf");
    if (path.empty()) GTEST_FAIL() << kMissingDejaVu;
    FontFile font(path.c_str(), -1);
    ASSERT_FALSE(font.failed());
    // Every measure of the font is expected to shrink by this one factor: with a box 2000 units
    // high it is 0.05, and an advance of 1000 units becomes 50.
    const double scale = 100.0 / font.bboxHeight();

    FakeScene scene;
    ProfileT p(&scene, "profile1");
    ASSERT_EQ(p.setFont(path.c_str(), 7), 0);
    EXPECT_STREQ(p.fontName(), "DejaVuSans.ttf");
    EXPECT_EQ(p.fontFlags(), 7);
    EXPECT_FLOAT_EQ(p.lineHeight(), 100.0f);
    EXPECT_FLOAT_EQ(p.bboxWidth(), static_cast<float>(font.bboxWidth() * scale));
    const GlyphOutline* m = font.glyph('M');
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(p.advance('M'), static_cast<float>(m->advance * scale));
    // The two floats are widened before they are added; a sum rounded to float first could miss
    // the double the profile holds.
    EXPECT_DOUBLE_EQ(p.eMWidth(), static_cast<double>(p.advance('M')) + static_cast<double>(p.lsb('M')));
    EXPECT_EQ(p.glyph('O').curveCount(), 2); // outer contour and counter
    // A blank has no contours but still needs its advance, or the words around it would run
    // together.
    EXPECT_EQ(p.glyph(' ').curveCount(), 0);
    EXPECT_GT(p.advance(' '), 0.0f);

    // An unreadable font changes nothing.
    EXPECT_EQ(p.setFont("/nonexistent/font.ttf", 3), -1);
    // The failed call asked for flags 3, so finding 7 shows that nothing is stored before the font
    // has been read.
    EXPECT_STREQ(p.fontName(), "DejaVuSans.ttf");
    EXPECT_EQ(p.fontFlags(), 7);
    EXPECT_EQ(p.glyph('O').curveCount(), 2);
}

// A Type 1 font of one glyph, "A": every other code is missing from it.
TEST_F(ProfileTFont, SecondFontLackingCodesKeepsTheirWidths) {
    const std::string path = installedFont("dejavu/DejaVuSans.ttf");
    if (path.empty()) GTEST_FAIL() << kMissingDejaVu;
    TempDir dir;
    CraftedType1 crafted;
    // The glyph has a left side bearing of 50, a width of 600 and a single triangular contour,
    // hence the curve count of 1 expected for "A" below.
    crafted.charStrings = {{"A", "50 600 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"}};
    const std::string onlyA = dir.write("onlyA.pfb", crafted.pfb());

    FakeScene scene;
    ProfileT fresh(&scene, "fresh");
    ASSERT_EQ(fresh.setFont(onlyA.c_str(), -1), 0);
    EXPECT_EQ(fresh.eMWidth(), 0); // no "M": kerning becomes no spacing
    EXPECT_EQ(fresh.glyph('A').curveCount(), 1);

    ProfileT p(&scene, "profile1");
    ASSERT_EQ(p.setFont(path.c_str(), -1), 0);
    // Taken before the second load, because that load empties the outline of "B" and keeps this
    // width for it.
    const float widthOfB = p.advance('B');
    ASSERT_GT(widthOfB, 0.0f);
    ASSERT_EQ(p.setFont(onlyA.c_str(), -1), 0);
    EXPECT_STREQ(p.fontName(), "onlyA.pfb");
    EXPECT_EQ(p.glyph('B').curveCount(), 0);
    EXPECT_EQ(p.advance('B'), widthOfB);
    EXPECT_EQ(p.glyph('A').curveCount(), 1);
}

TEST_F(ProfileTFont, DefaultFontIsLoadedWhenPresentAndExplainedWhenMissing) {
    FakeScene scene;
    if (installedFont("liberation/LiberationSans-Regular.ttf").empty())
        GTEST_FAIL() << "Liberation Sans is not installed: " << kSetupInstallsFonts;
    // Has to come before the profile is created: the constructor is what loads the default font.
    resetTextSettings();
    EXPECT_STREQ(defaultFontPath(), kDefaultFontPath);
    ProfileT loaded(&scene, "profile1");
    EXPECT_STREQ(loaded.fontName(), "LiberationSans-Regular.ttf");
    EXPECT_GT(loaded.glyph('A').curveCount(), 0);
    EXPECT_STREQ(defaultFontMessage(), "");

    setDefaultFontPath("/nonexistent/fonts/Missing Sans.ttf");
    ProfileT empty(&scene, "profile2");
    EXPECT_EQ(empty.fontName(), nullptr);
    // ASSERT stops at the first glyph that has curves, where EXPECT could report the same failure
    // for code after code.
    for (int32_t code = 0; code < ProfileT::kGlyphCount; ++code) ASSERT_EQ(empty.glyph(code).curveCount(), 0);
    EXPECT_NE(std::string(defaultFontMessage()).find("/nonexistent/fonts/Missing Sans.ttf"), std::string::npos);
    // The reader's reason, as the reader words it.
    EXPECT_NE(std::string(defaultFontMessage()).find("(Unable to open file for reading.)"), std::string::npos)
        << defaultFontMessage();
    empty.setText("Hello");
    const PolyMesh2* outlines = empty.getCurves(0.5, 20, nullptr);
    // Text without any glyph outlines still gives a mesh, an empty one; null would mean something
    // else to a caller.
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(outlines->polygonCount(), 0);
}

// A font that cannot be read leaves the profile as it was and says why, in the font reader's words.
TEST_F(ProfileTFont, SetFontTellsWhyAFontCannotBeRead) {
    const std::string good = installedFont("dejavu/DejaVuSans.ttf");
    if (good.empty()) GTEST_FAIL() << kMissingDejaVu;
    TempDir dir;
    const std::string broken = dir.write("broken.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    const std::string other = dir.write("font.otf", {});
    const std::string folder = dir.path() + "/folder.ttf";
    // A folder named like a font: POSIX lets a directory be opened for reading and fails at the
    // first read, yet the expected reason is still that the file cannot be opened.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    struct Case {
        std::string path;
        ReadCode code;
        const char* reason;
    } cases[] = {
        {dir.path() + "/missing.ttf", ReadCode::kCannotOpen, "Unable to open file for reading."},
        {folder, ReadCode::kCannotOpen, "Unable to open file for reading."},
        {broken, ReadCode::kTruncated, "Font data is truncated or damaged."},
        {other, ReadCode::kUnknownFormat, "unreadable font"},
    };
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    ASSERT_EQ(p.setFont(good.c_str(), 0), 0);
    const int32_t curves = p.glyph('A').curveCount();
    for (const Case& c : cases) {
        // A fresh error for each case, so that a reason left by the case before cannot pass for
        // this one's.
        ReadError why;
        EXPECT_EQ(p.setFont(c.path.c_str(), 0, &why), -1) << c.path;
        EXPECT_EQ(why.code(), c.code) << c.path;
        EXPECT_STREQ(why.text(), c.reason) << c.path;
        EXPECT_STREQ(p.fontName(), "DejaVuSans.ttf") << c.path;
        EXPECT_EQ(p.glyph('A').curveCount(), curves) << c.path;
    }
}

TEST_F(ProfileTFont, KerningCounts) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    const double five[] = {1, 2, 3, 4, 5};
    p.setKerning(five, 5);
    // Five values have the indices 0 to 4, so 5 and -1 are refused with -1 and 4 is the last one
    // accepted.
    EXPECT_EQ(p.setKerningAt(5, 9), -1);
    EXPECT_EQ(p.setKerningAt(-1, 9), -1);
    EXPECT_EQ(p.setKerningAt(4, 9), 0);
    p.setKerningCount(3);
    ASSERT_EQ(p.kerningCount(), 3);
    // Shrinking from five to three keeps the leading values.
    EXPECT_EQ(p.kerningAt(2), 3);
    p.setKerningCount(8);
    ASSERT_EQ(p.kerningCount(), 8);
    // Growing clears the whole array, not just the new places: the 1, 2 and 3 that survived the
    // shrinking are gone too.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(p.kerningAt(i), 0) << i;
    p.setKerningCount(0);
    EXPECT_EQ(p.kerningCount(), 0);
}

// The x of the second laid-out glyph, which only a new layout moves.
double secondGlyphX(const ProfileT& p) {
    // Holds for glyphs of one contour whose first point is at x 0, as squareGlyph makes them:
    // curve 1 is then the second glyph, and its first point lies at the glyph's origin.
    return p.laidOut().curve(1).segment(0).point(0).x;
}

TEST_F(ProfileTFont, StampsDecideWhatIsRedone) {
    FakeScene scene;
    ProfileT p(&scene, "profile1");
    p.setFontMetrics(100, 90);
    // The advance is 60 and the square's side 10. With justify 0 the line starts at x 0, so the
    // second "A" lands at 60 plus its kerning.
    squareGlyph(p, 'A', 60, 10);
    p.setEMWidth(80);
    p.setJustify(0);
    p.setText("AA");
    p.setKerningCount(1);
    EXPECT_EQ(p.layoutStamp(), 0u);

    // The first call does both steps, layout and flattening, and brings the three stamps level.
    uint32_t stamp = 0;
    const PolyMesh2* first = p.getCurves(0.5, 20, &stamp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(stamp, p.stamp());
    EXPECT_EQ(p.layoutStamp(), p.stamp());
    EXPECT_EQ(p.outlineStamp(), p.stamp());

    // The same step again: nothing is redone, the stamp stays.
    EXPECT_EQ(p.getCurves(0.5, 45, &stamp), first);
    // The call above passed 45 where the first passed 20 and still got the stored mesh: that
    // argument does not decide whether to flatten again, the step does.
    EXPECT_EQ(stamp, p.outlineStamp());

    // Stored kerning waits for a layout; another step flattens again without laying out.
    EXPECT_EQ(p.setKerningAt(0, 0.5), 0);
    // Read after the kerning was stored, so the change seen below comes from getCurves alone.
    const uint32_t before = p.stamp();
    ASSERT_NE(p.getCurves(0.25, 20, &stamp), nullptr);
    // New outlines need a new stamp even though the layout is the old one, or a caller comparing
    // stamps would keep using the mesh of step 0.5.
    EXPECT_NE(stamp, before);
    EXPECT_EQ(p.cachedStep(), 0.25);
    EXPECT_EQ(secondGlyphX(p), 60);

    // Touching the profile lays out again.
    p.touch();
    ASSERT_NE(p.getCurves(0.25, 20, &stamp), nullptr);
    // Kerning counts in units of the em width: 60 + 0.5 * 80 = 100.
    EXPECT_EQ(secondGlyphX(p), 100);
}

TEST_F(ProfileTFont, CopiesCarryEverythingAndLayOutAnew) {
    resetMemberClasses();
    registerShapeClasses();
    SceneX source, target, third;
    auto* p = new ProfileT(&source, "Title");
    p->setFontMetrics(100, 90);
    squareGlyph(*p, 'A', 60, 10);
    p->setFontName("Crafted.ttf");
    p->setText("AA");
    const double kerning[] = {0.25, 0.5};
    p->setKerning(kerning, 2);
    p->setLayout(1.5, 0.1);
    // Fills the outline cache before the copies are made; otherwise there would be nothing for
    // them to bring along.
    ASSERT_NE(p->getCurves(0.5, 20, nullptr), nullptr);

    // Two ways to copy are held to the same result: the constructor within one scene, and the copy
    // into another scene.
    ProfileT named(&source, "Copy", *p);
    auto* moved = static_cast<ProfileT*>(copyObjectIntoScene(target, *p, CopyMode::kCopyAnew, nullptr));
    ASSERT_NE(moved, nullptr);
    for (ProfileT* c : {&named, moved}) {
        EXPECT_STREQ(c->text(), "AA");
        EXPECT_STREQ(c->fontName(), "Crafted.ttf");
        EXPECT_EQ(c->kerningCount(), 2);
        EXPECT_EQ(c->kerningAt(1), 0.5);
        EXPECT_EQ(c->leading(), 1.5);
        EXPECT_EQ(c->glyph('A').curveCount(), 1);
        EXPECT_EQ(c->outlineCache().polygonCount(), 2); // the cache comes along ...
        EXPECT_EQ(c->stamp(), 1u);                      // ... but is rebuilt on first use
        // A layout stamp of 0 lies behind the profile's stamp of 1, and that difference makes the
        // first getCurves lay out again.
        EXPECT_EQ(c->layoutStamp(), 0u);
        ASSERT_NE(c->getCurves(0.5, 20, nullptr), nullptr);
        EXPECT_EQ(c->outlineCache().polygonCount(), 2);
    }

    // Assigning keeps the name and raises the stamp.
    auto* other = new ProfileT(&third, "Title");
    const uint32_t before = other->stamp();
    EXPECT_EQ(copyObjectIntoScene(third, *p, CopyMode::kOverwrite, nullptr), other);
    EXPECT_STREQ(other->name(), "Title");
    EXPECT_STREQ(other->text(), "AA");
    EXPECT_NE(other->stamp(), before);
    EXPECT_EQ(other->layoutStamp(), 0u);
    resetMemberClasses();
}

TEST_F(ProfileTFont, AssigningAProfileWithoutKerningDropsTheOldKerning) {
    FakeScene scene;
    ProfileT source(&scene, "plain");
    source.setText("AB");
    ProfileT target(&scene, "kerned");
    target.setText("XYZ");
    const double kerning[] = {0.25, 0.5, 0.75};
    target.setKerning(kerning, 3);
    // The source has no kerning at all, the case where an assignment that copies just what is
    // present would leave the three old values on the new text.
    target.assign(source);
    EXPECT_STREQ(target.text(), "AB");
    EXPECT_EQ(target.kerningCount(), 0);
}

} // namespace
} // namespace qx
