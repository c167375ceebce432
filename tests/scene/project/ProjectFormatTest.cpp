/*
 * Checks the text form of a project document, from header lines and version strings to scene
 * blocks and bin swatches, by writing documents out and reading text back. flatten writes the
 * fixture's document through a host handle and readText reads into that same document, while
 * readFile goes through a file on disk into a document the test chooses. Header values land in the
 * application's preferences and viewer as well as in the document's render view, so a test with
 * its own document points app.doc at it before reading and back at doc when done. Refused input
 * shows up in ui.messages, which lets a test tell a reported line from one taken silently.
 */
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/material/ImageFile.h"
#include "tests/scene/project/ProjectFixture.h"

#include <cmath>

namespace qx::test {
namespace {

// The header expected from untouched preferences, viewer and render view. Each entry starts with
// one space and ends with a blank line, and some numbers are quoted while others are bare; the
// comparison is by bytes, so a change in order, quoting or number of decimals fails it.
const char* const kFactoryHeader = " Version \"Quendrix WIN32-Pro Scene Format 3.0\"\n\n"
                                   " ViewerMode \"OBJECT\"\n\n"
                                   " ViewerTool \"TUMBLE\"\n\n"
                                   " ObjectAxisMode \"0\"\n\n"
                                   " RenderSize 320.000000 240.000000\n\n"
                                   " RenderResolution 0\n\n"
                                   " RenderDPI 72.000000\n\n"
                                   " AntiAliasLevel \"6\"\n\n"
                                   " RenderMethod \"1\"\n\n"
                                   " UseAlphaMask \"1\"\n\n"
                                   " RenderShadows \"0\"\n\n"
                                   " HardShadingAngle \"20.000000\"\n\n"
                                   " BackgroundColor 0.900000 0.900000 0.900000\n\n"
                                   " DefaultGroup \"1\"\n\n"
                                   " ShadowQuality \"512\"\n\n"
                                   " DuplicationOffset 50.000000 -50.000000 0.000000\n\n"
                                   " GroundPlane 1 0\n\n"
                                   " NumberUndos 5\n\n"
                                   " AdvancedGLLighting 0\n\n"
                                   " HideGLRenderWindows 1\n\n"
                                   " ShowTexturesECW 0\n\n"
                                   " ShowTexturesComp 0\n\n"
                                   " ShowTexturesSetup 0\n\n"
                                   " SaveMode 0\n\n";

// The expected text ends in one zero byte, because the handle keeps the terminator after the end
// marker and flatten returns everything up to the end of the handle.
TEST_F(ProjectTest, HeaderOfFactorySettingsIsByteExact) {
    // A document without scenes writes only its header; empty bins write nothing.
    EXPECT_EQ(flatten(), std::string(kFactoryHeader) + " **EndOfStream**\n" + '\0');
}

// A full round trip: settings are moved off their defaults, written, reset, and read into a second
// document. Two losses are part of the format: the shading angle loses its fraction and the
// background loses its alpha.
TEST_F(ProjectTest, HeaderReadsBackExceptFractionalAngleAndBackgroundAlpha) {
    app.viewer.mode_ = 2;
    app.viewer.tool_ = 6;
    app.viewer.axis_ = true;
    RenderViewPort& rv = doc.renderView();
    rv.setRenderSize(720.5, 486.0);
    rv.setRenderResolution(96);
    rv.setRenderDPI(150.25);
    rv.setAntiAliasLevel(3);
    rv.method = 2;
    rv.setUseAlphaMask(false);
    // 6 is binary 110: bit 0, which stands for shadows, is clear while bits 1 and 2 are set. After
    // the reading just bit 0 is checked.
    rv.settings.flags = 6; // shadows off, other bits set
    rv.setBackgroundColour(ColorRGBA(0.25f, 0.5f, 0.75f, 0.6f));
    {
        PreferenceValues& p = app.prefs;
        p.defaultGroup = 2;
        p.shadowQuality = 1024;
        p.duplicationOffset[0] = 1.5;
        p.duplicationOffset[1] = 2.5;
        p.duplicationOffset[2] = -3.5;
        p.groundPlane = 0;
        p.numberUndos = 9;
        p.advancedGLLighting = 1;
        p.hideGLRenderWindows = 0;
        p.showTexturesECW = 1;
        p.showTexturesComp = 1;
        p.showTexturesSetup = 1;
        p.groundOffset = -40;
        p.hardShadingAngle = 37.5;
        p.saveMode = 1;
    }
    const std::string text = flatten();

    // Copied before the reset below, so the values read back are compared with what was written
    // and not with themselves.
    PreferenceValues written = app.prefs;
    // With preferences and viewer back at their defaults, the changed values expected below can
    // come from the text alone.
    app.prefs = PreferenceValues();
    app.viewer = FakeViewer();
    QuendSceneManager other;
    app.doc = &other;
    other.renderView().drawState.groundPlane = 1; // the line must turn it off
    // Read as a file because a file read leaves the viewers alone, so the mode, tool and axis set
    // by the header lines are still there to check.
    ASSERT_EQ(readFile(other, text), 0);
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_EQ(app.viewer.mode(), 2);
    EXPECT_EQ(app.viewer.tool(), 6);
    EXPECT_TRUE(app.viewer.objectAxisMode());
    const RenderViewPort& back = other.renderView();
    EXPECT_EQ(back.settings.width, 720.5);
    EXPECT_EQ(back.settings.height, 486.0);
    EXPECT_EQ(back.settings.resolution, 96);
    EXPECT_EQ(back.settings.dotsPerInch, 150.25);
    EXPECT_EQ(back.settings.antiAliasLevel, 3);
    EXPECT_EQ(back.method, 2);
    // 3 is what switching the alpha mask off leaves; a fresh render view has 4.
    EXPECT_EQ(back.settings.alphaMode, 3);
    EXPECT_EQ(back.settings.flags & 1, 0);
    EXPECT_EQ(back.drawState.background.r, 0.25f);
    EXPECT_EQ(back.drawState.background.b, 0.75f);
    // Written from an alpha of 0.6, but the BackgroundColor line carries three numbers, so the
    // fourth comes back as 0.
    EXPECT_EQ(back.drawState.background.a, 0.0f);
    EXPECT_EQ(back.drawState.groundPlane, 0);
    // The GroundPlane line holds two values, the switch and the offset; the integer offset -40
    // arrives in the draw state as the height -40.0.
    EXPECT_EQ(back.drawState.groundHeight, -40.0f);
    // One ShadowQuality line sets both the preference and the shadow map size of the render view.
    EXPECT_EQ(back.settings.shadowMapSize, 1024);

    written.hardShadingAngle = 37.0;
    const PreferenceValues& p = app.prefs;
    EXPECT_EQ(p.defaultGroup, written.defaultGroup);
    EXPECT_EQ(p.shadowQuality, written.shadowQuality);
    EXPECT_EQ(p.duplicationOffset[2], written.duplicationOffset[2]);
    EXPECT_EQ(p.groundPlane, written.groundPlane);
    EXPECT_EQ(p.groundOffset, written.groundOffset);
    EXPECT_EQ(p.numberUndos, written.numberUndos);
    EXPECT_EQ(p.advancedGLLighting, written.advancedGLLighting);
    EXPECT_EQ(p.hideGLRenderWindows, written.hideGLRenderWindows);
    EXPECT_EQ(p.showTexturesECW + p.showTexturesComp + p.showTexturesSetup, 3);
    EXPECT_EQ(p.saveMode, 1);
    // The save mode also reaches the process-wide thumbnail setting, which the code outside the
    // document consults through this function.
    EXPECT_EQ(thumbnailSaveMode(), 1);
    EXPECT_EQ(p.hardShadingAngle, 37.0);
    // 37.5 was written and 37.0 arrives, in the preference and in the process-wide default of
    // MappedObject alike. The fixture puts that default back to 20 after the test.
    EXPECT_EQ(MappedObject::defaultHardShadingAngle(), 37.0);
    app.doc = &doc;
}

// One header line read into a fresh document: whether the reading succeeds and what it leaves.
struct LineCase {
    const char* line;
    // What loadFile returns: 0 when reading went through, even with a warning, and -1 when the
    // line ended it.
    int32_t result;
    uint8_t method;
    // 4 with the mask on, as in a fresh document, and 3 with it off.
    uint8_t alphaMode;
    double width;
    int32_t shadowMap;
    int32_t undos;
    bool axis;
    // Last and defaulted, so rows that expect no message can leave it out.
    size_t messages = 0;
};

// Each row lists the whole expected state, so a line that touches a setting other than its own
// fails too. Numbers out of range are brought to a bound and still succeed: RenderMethod -3 gives
// 1 and NumberUndos -1 gives 0. Unknown words for mode, tool or block class fail with -1 and a
// message; "object" is refused where "OBJECT" is the written form, so case counts.
TEST_F(ProjectTest, HeaderLinesApplyTheirValuesWithinBounds) {
    const LineCase cases[] = {
        {"RenderMethod 0", 0, 1, 4, 320, 512, 5, false},
        {"RenderMethod -3", 0, 1, 4, 320, 512, 5, false},
        {"RenderMethod \"2\"", 0, 2, 4, 320, 512, 5, false},
        {"UseAlphaMask 5", 0, 1, 4, 320, 512, 5, false},
        {"UseAlphaMask off", 0, 1, 3, 320, 512, 5, false},
        {"ObjectAxisMode on", 0, 1, 4, 320, 512, 5, true},
        {"BlurOption 3 BlurRadius 2.5 BlurContrast 0.5", 0, 1, 4, 320, 512, 5, false},
        // The value that does not scan is no command: the stream skips it with a warning.
        {"RenderSize x 10", 0, 1, 4, 320, 512, 5, false, 1},
        {"RenderSize 1e12 -5", 0, 1, 4, QuendSceneManager::kMaxRenderSide, 512, 5, false},
        {"ShadowQuality 2147483647", 0, 1, 4, 320, QuendSceneManager::kMaxShadowQuality, 5, false},
        {"ShadowQuality -8", 0, 1, 4, 320, QuendSceneManager::kMinShadowQuality, 5, false},
        {"NumberUndos 2147483647", 0, 1, 4, 320, 512, QuendSceneManager::kMaxUndoLevels, false},
        {"NumberUndos -1", 0, 1, 4, 320, 512, 0, false},
        {"ViewerMode \"object\"", -1, 1, 4, 320, 512, 5, false, 1},
        {"ViewerTool SPIN", -1, 1, 4, 320, 512, 5, false, 1},
        {"begin QuendPalette", -1, 1, 4, 320, 512, 5, false, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Preferences and viewer belong to the fixture and would carry values from one row into
        // the next; the document is new for each row anyway.
        app.prefs = PreferenceValues();
        app.viewer = FakeViewer();
        QuendSceneManager fresh;
        app.doc = &fresh;
        EXPECT_EQ(readFile(fresh, std::string(c.line) + "\n"), c.result);
        EXPECT_EQ(fresh.renderView().method, c.method);
        EXPECT_EQ(fresh.renderView().settings.alphaMode, c.alphaMode);
        EXPECT_EQ(fresh.renderView().settings.width, c.width);
        EXPECT_EQ(fresh.renderView().settings.shadowMapSize, c.shadowMap);
        EXPECT_EQ(app.prefs.numberUndos, c.undos);
        EXPECT_EQ(app.viewer.objectAxisMode(), c.axis);
        EXPECT_EQ(ui.messages.size(), c.messages);
        // Emptied so that the next row counts its own messages.
        ui.messages.clear();
    }
    // The last fresh document is gone once the loop ends, so the application must point at a
    // living one again.
    app.doc = &doc;
}

TEST_F(ProjectTest, NonFiniteNumbersAreRefusedAndChangeNothing) {
    // Header values keep their setting; a member's value fails its line with the reader's message, as any bad number.
    for (const char* bad : {"1e400", "-1e400", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        app.prefs = PreferenceValues();
        QuendSceneManager fresh;
        app.doc = &fresh;
        const std::string b = bad;
        // The bad number stands as the render width, the second offset, the red of the background
        // and the lens of a camera, so header lines and a member's line are tried in one reading.
        const std::string text = "RenderSize " + b + " 100\nDuplicationOffset 1 " + b + " 2\nBackgroundColor " + b +
                                 " 0 0\nbegin SceneX\n name \"main\"\n begin CameraX\n  name \"dflt_cam\"\n  lens " +
                                 b + "\n end CameraX\nend SceneX\n";
        // The return value is left out of the check; what counts is the state left behind and that
        // a message appeared.
        readFile(fresh, text);
        EXPECT_EQ(fresh.renderView().settings.width, 320);
        EXPECT_EQ(app.prefs.duplicationOffset[1], PreferenceValues().duplicationOffset[1]);
        // The bad header lines must not keep the scene block after them from being read.
        ASSERT_NE(fresh.scene(), nullptr);
        const CameraX* camera = fresh.scene()->findCamera("dflt_cam");
        // The camera may be absent after its line failed; if it is there, its lens must be a
        // finite number.
        if (camera != nullptr) {
            EXPECT_TRUE(std::isfinite(camera->lens()));
        }
        EXPECT_FALSE(ui.messages.empty()) << "the bad lens line was taken without a word";
        ui.messages.clear();
    }
    app.doc = &doc;
}

// A text with nothing but a header line still leaves a main scene, and its undo history must take
// the depth just read rather than the default of 5.
TEST_F(ProjectTest, UndoDepthFromTheHeaderReachesTheScene) {
    ASSERT_EQ(readText("NumberUndos 3\n"), 0);
    ASSERT_NE(doc.scene(), nullptr);
    EXPECT_EQ(doc.scene()->undoHistory()->depth(), 3);
}

// Bit 0 is the shadow switch: 6 (110) becomes 7 (111) when turned on and 7 becomes 6 when turned
// off, so bits 1 and 2 survive. The word "on" works like 1.
TEST_F(ProjectTest, RenderShadowsLineChangesOnlyItsOwnBit) {
    const struct {
        const char* line;
        int32_t before, after;
    } cases[] = {{"RenderShadows 1", 6, 7}, {"RenderShadows 0", 7, 6}, {"RenderShadows on", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QuendSceneManager fresh;
        app.doc = &fresh;
        fresh.renderView().settings.flags = c.before;
        EXPECT_EQ(readFile(fresh, std::string(c.line) + "\n"), 0);
        EXPECT_EQ(fresh.renderView().settings.flags, c.after);
    }
    app.doc = &doc;
}

TEST_F(ProjectTest, EveryKnownVersionIsReadAndSetsTheMacFileFlag) {
    const struct {
        const char* version;
        bool mac;
    } cases[] = {
        {"Quendrix AfterEffects WIN32 Version 2.0", false},
        {"Quendrix AfterEffects WIN32 Version 2.1", false},
        {"Quendrix WIN32 Scene Format 2.5", false},
        {"Quendrix WIN32-Pro Scene Format 3.0", false},
        {"Quendrix WIN32 Scene Format 3.0", false},
        {"Quendrix Version 1.0", true},
        {"Quendrix AfterEffects Mac Version 2.0", true},
        {"Quendrix AfterEffects Mac Version 2.1", true},
        {"Quendrix Mac Scene Format 2.5", true},
        {"Quendrix Mac-Pro Scene Format 3.0", true},
        {"Quendrix Mac Scene Format 3.0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Set to the opposite first, so the check below passes only if the Version line itself
        // wrote the flag.
        setMacFileFlag(!c.mac);
        EXPECT_EQ(readText(std::string("Version \"") + c.version + "\"\nDefaultGroup 4\n"), 0);
        EXPECT_EQ(macFileFlag(), c.mac);
        EXPECT_EQ(app.prefs.defaultGroup, 4);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// An unknown version stops the reading at that line, so the DefaultGroup line after it is not
// applied and the preference keeps its default of 1.
TEST_F(ProjectTest, UnknownVersionEndsReadingWithOneMessage) {
    EXPECT_EQ(readText("Version \"Quendrix WIN64 Scene Format 9.0\"\nDefaultGroup 4\n"), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 can match at the start alone, which makes this a prefix test; the byte
    // number that follows is left open.
    EXPECT_EQ(ui.messages[0].rfind("Error processing scene command <<Version>> for class <<QuendSceneManager>> at "
                                   "byte ",
                                   0),
              0u);
    EXPECT_EQ(app.prefs.defaultGroup, 1);
}

// The thumbnail is 2 by 1 pixels in 8 bytes: 00 ff 10 20 and 00 30 40 50. The first byte of each
// four is passed over and red, green and blue follow, while the picture in memory stores blue
// first.
TEST_F(ProjectTest, MacVersionThumbnailsHoldFourBytesPerPixel) {
    const std::string text = "Version \"Quendrix Mac Scene Format 3.0\"\n"
                             "begin SceneX\n name \"s\"\n begin CameraX\n  name \"dflt_cam\"\n end CameraX\n"
                             " begin ImageFile\n  name \"img\"\n  image \"|ExtMap1\"\n  ThumbnailSize 2 1\n"
                             "  Thumbnail\n  00ff102000304050\n end ImageFile\nend SceneX\n";
    ASSERT_EQ(readText(text), 0);
    EXPECT_TRUE(ui.messages.empty());
    ImageFile* file = doc.scene()->findImageFile("img");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->thumbnail(), nullptr);
    // The second pixel shows the step between pixels: at three bytes each it would start at the
    // fourth byte and read 20 00 30 instead of 30 40 50.
    const uint8_t* p = file->thumbnail()->pixel(1, 0);
    EXPECT_EQ(p[0], 0x50); // blue
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(p[2], 0x30); // red
}

// Whether a further scene block fills the main scene or the light-bin scene depends on the main
// scene having a camera, not on the name in the block: the second block of the camera-less text
// has no name at all.
TEST_F(ProjectTest, SceneBlocksGoToTheMainSceneUntilItHasACamera) {
    const std::string withCamera = "begin SceneX\n name \"main\"\n begin CameraX\n  name \"dflt_cam\"\n end CameraX\n"
                                   "end SceneX\n"
                                   "begin SceneX\n name \"##Quendrix Light Bin Scene##\"\n begin LightX\n"
                                   "  name \"binLight\"\n end LightX\nend SceneX\n";
    ASSERT_EQ(readText(withCamera), 0);
    EXPECT_STREQ(doc.scene()->name(), "main");
    EXPECT_EQ(doc.scene()->lightCount(), 0);
    EXPECT_NE(doc.lightBinScene()->findLight("binLight"), nullptr);

    const std::string noCamera = "begin SceneX\n name \"main\"\n begin LightX\n  name \"a\"\n end LightX\nend SceneX\n"
                                 "begin SceneX\n begin LightX\n  name \"b\"\n end LightX\nend SceneX\n";
    ASSERT_EQ(readText(noCamera), 0);
    EXPECT_NE(doc.scene()->findLight("a"), nullptr);
    EXPECT_NE(doc.scene()->findLight("b"), nullptr);
    // The same document was read twice, so a count of 0 also shows that "binLight" from the first
    // text is gone.
    EXPECT_EQ(doc.lightBinScene()->lightCount(), 0);
}

// The unknown class Widget breaks off the main scene's block with one message, yet the result is
// 0. The camera read before it stays, and both the next scene block and the last header line are
// still read.
TEST_F(ProjectTest, FailureInsideASceneBlockIsShownAndReadingGoesOn) {
    const std::string text = "begin SceneX\n name \"main\"\n begin CameraX\n  name \"dflt_cam\"\n end CameraX\n"
                             " begin Widget\n"
                             "end SceneX\n"
                             "begin SceneX\n begin LightX\n  name \"binLight\"\n end LightX\nend SceneX\n"
                             "DefaultGroup 7\n";
    ASSERT_EQ(readText(text), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("<<begin>> for class <<SceneX>>"), std::string::npos);
    EXPECT_NE(doc.scene()->findCamera("dflt_cam"), nullptr);
    EXPECT_NE(doc.lightBinScene()->findLight("binLight"), nullptr);
    EXPECT_EQ(app.prefs.defaultGroup, 7);
}

TEST_F(ProjectTest, BinBlocksAreMadeWithTheirOwnersAndOnlyPlacedSwatchesAreWritten) {
    // Gives the document a main scene, so the text holds an "end SceneX" against which the order
    // of the bins can be measured.
    EXPECT_EQ(doc.newScene(nullptr, false), 0);
    // A camera view is written even without a place. For the other bins -1 in either the row or
    // the column keeps a swatch out of the text, as with "loose" at -1, 0 and "rig" at 0, -1.
    app.add(BinKind::kCameraViews, "view", -1, -1);
    app.add(BinKind::kMaterials, "placed", 0, 2);
    app.add(BinKind::kMaterials, "loose", -1, 0);
    app.add(BinKind::kObjectStyles, "style", 1, 0);
    app.add(BinKind::kLights, "light", 0, 0);
    app.add(BinKind::kLightingStyles, "rig", 0, -1);
    const std::string text = flatten();
    EXPECT_NE(text.find(" begin QuendCameraView\n\n  name \"view\""), std::string::npos);
    EXPECT_NE(text.find("\"placed\""), std::string::npos);
    EXPECT_EQ(text.find("\"loose\""), std::string::npos);
    EXPECT_EQ(text.find("\"rig\""), std::string::npos);
    // Camera views and the first two bins follow the main scene; light swatches follow the light-bin scene.
    EXPECT_LT(text.find("end SceneX"), text.find("QuendCameraView"));
    EXPECT_LT(text.find("QuendObjectStyle"), text.find("##Quendrix Light Bin Scene##"));
    EXPECT_LT(text.find("##Quendrix Light Bin Scene##"), text.find("QuendLightStyle"));

    // Emptied by hand, so the swatches and owners checked below can come from the reading alone.
    for (auto& bin : app.bins) bin.clear();
    app.owners.clear();
    ASSERT_EQ(readText(text), 0);
    // Four of the six swatches were written, and their blocks come back in file order: camera
    // view, material, object style, light. The view has no owner, the next two belong to the main
    // scene and the light to the light-bin scene.
    ASSERT_EQ(app.owners.size(), 4u);
    EXPECT_EQ(app.owners[0], nullptr);
    EXPECT_EQ(app.owners[1], doc.scene());
    EXPECT_EQ(app.owners[2], doc.scene());
    EXPECT_EQ(app.owners[3], doc.lightBinScene());
    EXPECT_EQ(app.bin(BinKind::kMaterials)[0]->column, 2);
    // Writing the document just read must give the same bytes again, which covers what the single
    // checks above leave out.
    EXPECT_EQ(flatten(), text);
}

} // namespace
} // namespace qx::test
