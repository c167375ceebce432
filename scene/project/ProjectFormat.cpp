// The project text: the header of settings lines taken from and applied straight to the live application, the
// version check with the Mac-file flag, and the blocks of scenes, camera views and placed swatches.
#include "scene/camera/CameraX.h"
#include "scene/doc/SceneX.h"
#include "scene/io/SceneStream.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/ApplicationPort.h"
#include "scene/ports/RenderViewPort.h"
#include "scene/project/ProjectLinks.h"
#include "scene/project/QuendSceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// One accepted version line; the whole text must match, and macFile is what readVersion hands to
// setMacFileFlag.
struct VersionEntry {
    const char* text;
    bool macFile;
};

// Every version this system has written; Mac and 1.0 files store four bytes per thumbnail pixel.
const VersionEntry kVersions[] = {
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

// The position of a name is the number given to and taken from the viewer, so the order in both
// lists must stay: "LIGHT" is mode 2, "DOLLY" is tool 3.
const char* const kModeNames[] = {"OBJECT", "CAMERA", "LIGHT"};
const char* const kToolNames[] = {"TUMBLE", "ROLL", "TRACK", "DOLLY", "PICK", "ZOOM", "SCALE"};

template <size_t N>
int32_t indexOfName(const char* const (&names)[N], const char* text) {
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], text) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// The inverse of indexOfName, falling back to the first name for an index out of range. The text
// then holds a known word, which matters because readViewerName fails on an unknown one.
template <size_t N>
const char* nameAt(const char* const (&names)[N], int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < N ? names[i] : names[0];
}

// An unchecked cast: these handlers may only be registered in the table of QuendSceneManager, as
// classKeywords does.
QuendSceneManager& documentOf(Serializable& object) {
    return static_cast<QuendSceneManager&>(object);
}

PreferenceValues& prefs() {
    return currentApplication().preferences();
}

// Integer header values: a value that does not scan leaves the setting as it was.
template <class Apply>
int32_t withInt(SceneStream& stream, Apply apply) {
    // Despite its name, readBool scans a whole integer here. The answer is 0 even when the scan
    // fails, so one bad setting does not count as an error of the project text.
    int32_t value = 0;
    if (stream.readBool(value) == 0) apply(value);
    return 0;
}

template <class Apply>
int32_t withReal(SceneStream& stream, Apply apply) {
    double value = 0.0;
    // Infinity and NaN are dropped like a value that does not scan.
    if (stream.readDouble(value) == 0 && std::isfinite(value)) apply(value);
    return 0;
}

// Sets the Mac flag as a side effect, so this line has to be read before anything that depends on
// the flag; write puts it first. An unknown version gives -1 and leaves the flag alone.
int32_t readVersion(SceneStream& stream, Serializable&) {
    char token[SceneStream::kTokenSize] = {};
    (void)stream.readToken(token, sizeof token); // a token not read stays empty and names no version
    for (const VersionEntry& v : kVersions) {
        if (std::strcmp(v.text, token) == 0) {
            setMacFileFlag(v.macFile);
            return 0;
        }
    }
    return -1;
}

template <size_t N>
int32_t readViewerName(SceneStream& stream, const char* const (&names)[N], bool mode) {
    char token[SceneStream::kTokenSize] = {};
    (void)stream.readToken(token, sizeof token); // a token not read stays empty and names no viewer
    const int32_t i = indexOfName(names, token);
    if (i < 0) return -1;
    // Without a viewer the name is still checked, then dropped.
    if (ViewerPort* viewer = currentApplication().setupViewer()) {
        if (mode)
            viewer->setMode(i);
        else
            viewer->setTool(i);
    }
    return 0;
}

int32_t readRenderSize(SceneStream& stream, Serializable& object) {
    double w = 0.0, h = 0.0;
    if (stream.readDouble(w) != 0 || stream.readDouble(h) != 0) return 0;
    // Tested before the clamp, because std::clamp passes a NaN through unchanged.
    if (!std::isfinite(w) || !std::isfinite(h)) return 0;
    // The renderer makes buffers of this size on the next render: a damaged file must not ask for gigabytes.
    auto side = [](double v) { return std::clamp(v, 1.0, QuendSceneManager::kMaxRenderSide); };
    documentOf(object).renderView().setRenderSize(side(w), side(h));
    return 0;
}

int32_t readBackground(SceneStream& stream, Serializable& object) {
    double c[3] = {};
    // All three components are read before any is used, so a short line cannot leave a colour half
    // changed.
    for (double& v : c) {
        if (stream.readDouble(v) != 0) return 0;
    }
    documentOf(object).renderView().setBackgroundColour(
        ColorRGBA(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 0.0f));
    return 0;
}

int32_t readDuplicationOffset(SceneStream& stream, Serializable&) {
    double d[3] = {};
    for (double& v : d) {
        if (stream.readDouble(v) != 0) return 0;
    }
    // Copied only once all three numbers are there; otherwise the old offset stays whole.
    std::copy(d, d + 3, prefs().duplicationOffset);
    return 0;
}

int32_t readGroundPlane(SceneStream& stream, Serializable& object) {
    int32_t on = 0, offset = 0;
    if (stream.readBool(on) != 0 || stream.readBool(offset) != 0) return 0;
    // The setting lives twice, in the preferences, from which write takes it, and in the view's
    // draw state. Both must change together. The height is a whole number in the text:
    // "GroundPlane 1 5" turns the plane on at height 5.0.
    prefs().groundPlane = on != 0 ? 1 : 0;
    prefs().groundOffset = offset;
    GLDrawState& gl = documentOf(object).renderView().drawState;
    gl.groundPlane = on != 0 ? 1 : 0;
    gl.groundHeight = static_cast<float>(offset);
    return 0;
}

int32_t readShadowQuality(SceneStream& stream, Serializable& object) {
    return withInt(stream, [&](int32_t v) {
        const int32_t size = clampShadowQuality(v);
        // The clamped size goes to three places: the preferences, the application's current
        // document if there is one, and the document being read, which need not be the current
        // one.
        prefs().shadowQuality = size;
        if (QuendSceneManager* current = currentApplication().document())
            current->renderView().settings.shadowMapSize = size;
        documentOf(object).renderView().settings.shadowMapSize = size;
    });
}

int32_t readNumberUndos(SceneStream& stream, Serializable& object) {
    return withInt(stream, [&](int32_t v) {
        const int32_t levels = clampUndoLevels(v);
        prefs().numberUndos = levels;
        QuendSceneManager* current = currentApplication().document();
        // The depth goes to a single scene: that of the current document, or of the document being
        // read when the application has none yet.
        if (current == nullptr) current = &documentOf(object);
        if (current->scene() != nullptr) setSceneUndoDepth(*current->scene(), levels);
    });
}

// Chooses the reader for a block by the word after "begin". A SceneX block is read whole before
// this returns; the other kinds only push a reader, which then takes the lines that follow. -1
// means an unknown word, a missing scene or no reader.
int32_t readBegin(SceneStream& stream, Serializable& object) {
    QuendSceneManager& doc = documentOf(object);
    char token[SceneStream::kTokenSize];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    SceneX* scene = doc.scene();
    if (scene == nullptr) return -1;
    if (std::strcmp(token, "SceneX") == 0) {
        // The main scene's block comes first and holds the cameras; the next one is the light bin's.
        SceneX* target = scene->cameraCount() == 0 ? scene : doc.lightBinScene();
        if (target == nullptr) return -1;
        // A failure inside the block leaves its objects on the stack and its error in the reader message; the
        // document goes on reading the rest of the text for them.
        (void)readSceneFromStream(stream, *target);
        return 0;
    }
    struct Block {
        const char* className;
        BinKind kind;
    };
    static const Block kBlocks[] = {
        {"QuendCameraView", BinKind::kCameraViews},       {"QuendMaterialStyle", BinKind::kMaterials},
        {"QuendObjectStyle", BinKind::kObjectStyles},     {"QuendLightStyle", BinKind::kLights},
        {"QuendLightingStyle", BinKind::kLightingStyles},
    };
    for (const Block& b : kBlocks) {
        if (std::strcmp(token, b.className) != 0) continue;
        // Lights belong to the light bin's scene, the other styles to the main scene, and camera
        // views to none, so their owner stays null.
        SceneX* owner = nullptr;
        if (b.kind == BinKind::kLights)
            owner = doc.lightBinScene();
        else if (b.kind != BinKind::kCameraViews)
            owner = scene;
        Serializable* reader = currentApplication().makeBinBlock(b.kind, owner);
        if (reader == nullptr) return -1;
        // From here the stream feeds the block's lines to this reader until it is popped.
        stream.push(reader);
        return 0;
    }
    return -1;
}

// Takes the value and drops it. This serves the Blur keywords, which are accepted in the text but
// which write does not produce.
int32_t ignoreInt(SceneStream& stream, Serializable&) {
    return withInt(stream, [](int32_t) {});
}

int32_t ignoreReal(SceneStream& stream, Serializable&) {
    return withReal(stream, [](double) {});
}

// Brings any nonzero number to 1, so a stored 7 is written back as 1.
uint8_t flag(int32_t v) {
    return v != 0 ? 1 : 0;
}

void declareKeywords(Registry& t) {
    using S = SceneStream;
    using O = Serializable;
    auto reg = [&t](const char* keyword, KeywordHandler handler) {
        Serializable::registerKeyword(t, keyword, handler);
    };
    reg("Version", readVersion);
    reg("ViewerMode", [](S& s, O&) { return readViewerName(s, kModeNames, true); });
    reg("ViewerTool", [](S& s, O&) { return readViewerName(s, kToolNames, false); });
    // The value goes straight to the viewer; with no viewer it is dropped.
    reg("ObjectAxisMode", [](S& s, O&) {
        return withInt(s, [](int32_t v) {
            if (ViewerPort* viewer = currentApplication().setupViewer()) viewer->setObjectAxisMode(v != 0);
        });
    });
    reg("RenderSize", readRenderSize);
    reg("RenderResolution",
        [](S& s, O& o) { return withInt(s, [&](int32_t v) { documentOf(o).renderView().setRenderResolution(v); }); });
    reg("RenderDPI",
        [](S& s, O& o) { return withReal(s, [&](double v) { documentOf(o).renderView().setRenderDPI(v); }); });
    reg("AntiAliasLevel",
        [](S& s, O& o) { return withInt(s, [&](int32_t v) { documentOf(o).renderView().setAntiAliasLevel(v); }); });
    // A number below 1 becomes kSoftware, and otherwise the low byte is kept, as the field is one
    // byte: -1 gives kSoftware, 3 gives 3.
    reg("RenderMethod", [](S& s, O& o) {
        return withInt(s, [&](int32_t v) {
            documentOf(o).renderView().method =
                v < 1 ? uint8_t{RenderViewPort::kSoftware} : static_cast<uint8_t>(v & 0xFF);
        });
    });
    reg("UseAlphaMask",
        [](S& s, O& o) { return withInt(s, [&](int32_t v) { documentOf(o).renderView().setUseAlphaMask(v != 0); }); });
    // Only bit 0 of the flags stands for shadows; the other bits are kept. write reads the same
    // bit.
    reg("RenderShadows", [](S& s, O& o) {
        return withInt(s, [&](int32_t v) {
            int32_t& flags = documentOf(o).renderView().settings.flags;
            flags = v != 0 ? (flags | 1) : (flags & ~1);
        });
    });
    reg("BackgroundColor", readBackground);
    reg("DefaultGroup", [](S& s, O&) { return withInt(s, [](int32_t v) { prefs().defaultGroup = v; }); });
    reg("ShadowQuality", readShadowQuality);
    reg("DuplicationOffset", readDuplicationOffset);
    reg("GroundPlane", readGroundPlane);
    reg("NumberUndos", readNumberUndos);
    // Goes through the application's setter, unlike the flags below, which are stored directly in
    // the preferences.
    reg("AdvancedGLLighting",
        [](S& s, O&) { return withInt(s, [](int32_t v) { currentApplication().setAdvancedGLLighting(v != 0); }); });
    reg("HideGLRenderWindows",
        [](S& s, O&) { return withInt(s, [](int32_t v) { prefs().hideGLRenderWindows = flag(v); }); });
    reg("ShowTexturesECW", [](S& s, O&) { return withInt(s, [](int32_t v) { prefs().showTexturesECW = flag(v); }); });
    reg("ShowTexturesComp", [](S& s, O&) { return withInt(s, [](int32_t v) { prefs().showTexturesComp = flag(v); }); });
    reg("ShowTexturesSetup",
        [](S& s, O&) { return withInt(s, [](int32_t v) { prefs().showTexturesSetup = flag(v); }); });
    // The preference is what write puts out and the thumbnail mode is a separate copy, so both are
    // set from the same value.
    reg("SaveMode", [](S& s, O&) {
        return withInt(s, [](int32_t v) {
            prefs().saveMode = flag(v);
            setThumbnailSaveMode(flag(v));
        });
    });
    // The angle is kept as a preference and also becomes the default of MappedObject; setting one
    // alone would let them drift apart.
    reg("HardShadingAngle", [](S& s, O&) {
        return withReal(s, [](double v) {
            prefs().hardShadingAngle = v;
            MappedObject::setDefaultHardShadingAngle(v);
        });
    });
    reg("begin", readBegin);
    reg("BlurOption", ignoreInt);
    reg("BlurRadius", ignoreReal);
    reg("BlurContrast", ignoreReal);
}

// Writes the placed entries of a bin (every entry for the camera views) as blocks.
int32_t writeBin(SceneStream& stream, BinKind kind) {
    // Stops at the first entry that fails and returns its code. Entries without an item are passed
    // over.
    ApplicationPort& app = currentApplication();
    const int32_t n = app.binEntryCount(kind);
    for (int32_t i = 0; i < n; ++i) {
        BinEntry e = app.binEntry(kind, i);
        if (e.item == nullptr) continue;
        // A negative row or column marks a style that has no place in its bin; such a style is not
        // written. Camera views are exempt from this test.
        if (kind != BinKind::kCameraViews && (e.row < 0 || e.column < 0)) continue;
        if (int32_t r = e.item->writeObject(stream)) return r;
    }
    return 0;
}

} // namespace

Registry& QuendSceneManager::classKeywords() {
    static Registry table;
    // The comma expression runs declareKeywords once, when the static is initialised on the first
    // call; later calls return the filled table.
    static const bool declared = (declareKeywords(table), true);
    (void)declared;
    return table;
}

// Limits the depth to 0..kMaxUndoLevels, so a negative count from the text becomes 0.
int32_t clampUndoLevels(int32_t levels) {
    return std::clamp(levels, 0, QuendSceneManager::kMaxUndoLevels);
}

int32_t clampShadowQuality(int32_t size) {
    return std::clamp(size, QuendSceneManager::kMinShadowQuality, QuendSceneManager::kMaxShadowQuality);
}

// Writes the header from the live application, viewer and render view, not only from this
// document, and then the blocks in the order that readBegin relies on. Returns 0, 1 for a failed
// header line, or the code of the first block that failed.
int32_t QuendSceneManager::write(SceneStream& s) {
    ApplicationPort& app = currentApplication();
    const PreferenceValues& p = app.preferences();
    ViewerPort* viewer = app.setupViewer();
    const RenderViewPort& rv = *renderView_;
    int32_t failed = 0;
    // A failed line is only noted, and the remaining header lines are still tried; the check after
    // the header then returns before any block is written.
    auto put = [&]() {
        if (s.writeLine() != 0) failed = 1;
    };
    auto fixed = [&](double v) { s.appendFixed(v, 6); };

    // Quoted because the version text contains spaces and readVersion compares it as one token.
    s.setLine("Version \"%s\"\n", kWrittenVersion);
    put();
    // With no viewer, index 0 is written for mode and tool, giving "OBJECT" and "TUMBLE".
    s.setLine("ViewerMode \"%s\"\n", nameAt(kModeNames, viewer != nullptr ? viewer->mode() : 0));
    put();
    s.setLine("ViewerTool \"%s\"\n", nameAt(kToolNames, viewer != nullptr ? viewer->tool() : 0));
    put();
    s.setLine("ObjectAxisMode \"%d\"\n", viewer != nullptr && viewer->objectAxisMode() ? 1 : 0);
    put();
    s.setLine("RenderSize ");
    fixed(rv.settings.width);
    s.appendToLine(" ");
    fixed(rv.settings.height);
    s.appendToLine("\n");
    put();
    s.setLine("RenderResolution %d\n", rv.settings.resolution);
    put();
    s.setLine("RenderDPI ");
    fixed(rv.settings.dotsPerInch);
    s.appendToLine("\n");
    put();
    s.setLine("AntiAliasLevel \"%d\"\n", rv.settings.antiAliasLevel & 0xFF);
    put();
    s.setLine("RenderMethod \"%d\"\n", rv.method);
    put();
    // Only alphaMode 4 is written as 1; the text does not tell the other modes apart.
    s.setLine("UseAlphaMask \"%d\"\n", rv.settings.alphaMode == 4 ? 1 : 0);
    put();
    s.setLine("RenderShadows \"%d\"\n", rv.settings.flags & 1);
    put();
    // Whole degrees only, as every earlier version wrote it.
    s.setLine("HardShadingAngle \"");
    // trunc cuts towards zero and does not round: 44.9 is written as 44, so a fraction of a degree
    // does not survive saving and loading.
    fixed(std::trunc(p.hardShadingAngle));
    s.appendToLine("\"\n");
    put();
    s.setLine("BackgroundColor ");
    fixed(rv.drawState.background.r);
    s.appendToLine(" ");
    fixed(rv.drawState.background.g);
    s.appendToLine(" ");
    fixed(rv.drawState.background.b);
    s.appendToLine("\n");
    put();
    s.setLine("DefaultGroup \"%d\"\n", p.defaultGroup);
    put();
    s.setLine("ShadowQuality \"%d\"\n", p.shadowQuality);
    put();
    s.setLine("DuplicationOffset ");
    for (int32_t i = 0; i < 3; ++i) {
        if (i > 0) s.appendToLine(" ");
        fixed(p.duplicationOffset[i]);
    }
    s.appendToLine("\n");
    put();
    s.setLine("GroundPlane %d %d\n", p.groundPlane != 0 ? 1 : 0, p.groundOffset);
    put();
    s.setLine("NumberUndos %d\n", p.numberUndos);
    put();
    s.setLine("AdvancedGLLighting %d\n", p.advancedGLLighting);
    put();
    s.setLine("HideGLRenderWindows %d\n", p.hideGLRenderWindows);
    put();
    s.setLine("ShowTexturesECW %d\n", p.showTexturesECW);
    put();
    s.setLine("ShowTexturesComp %d\n", p.showTexturesComp);
    put();
    s.setLine("ShowTexturesSetup %d\n", p.showTexturesSetup);
    put();
    s.setLine("SaveMode %d\n", p.saveMode);
    put();
    if (failed) return failed;

    // The main scene comes before the camera views and styles because readBegin refuses material
    // and object styles, like any block, when there is no scene, and takes the first SceneX block
    // for the main one.
    if (scene_ != nullptr) {
        if (int32_t r = scene_->writeObject(s)) return r;
    }
    if (int32_t r = writeBin(s, BinKind::kCameraViews)) return r;
    if (int32_t r = writeBin(s, BinKind::kMaterials)) return r;
    if (int32_t r = writeBin(s, BinKind::kObjectStyles)) return r;
    // Written after the main scene, so that on reading the main scene already has its cameras and
    // this block goes to the light bin. The lights follow, since their reader is given the light
    // bin's scene as owner.
    if (lightBinScene_ != nullptr) {
        if (int32_t r = lightBinScene_->writeObject(s)) return r;
    }
    if (int32_t r = writeBin(s, BinKind::kLights)) return r;
    return writeBin(s, BinKind::kLightingStyles);
}

} // namespace qx
