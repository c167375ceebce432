#include "scene/io/SceneValueRanges.h"

#include "scene/core/Diagnostics.h"
#include "scene/io/SceneStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// Positions and distances: ten times the largest extent, so that objects of the largest size can still be placed
// apart; the far clip of a new camera is 10000.
constexpr double kPosition = 10 * kMaxSceneExtent;
// Sizes, scales, angles in degrees that may turn several times, and counts of the text's own units.
constexpr double kExtent = kMaxSceneExtent;
// The smallest flattening step the object editors take: a finer one multiplies an outline's points (and the offset's
// work on them) without a visible difference.
constexpr double kMinFlatteningStep = 0.01;
// The smallest tile and edge length of the cap and edge meshing: a finer grid multiplies the pieces of a cap.
constexpr double kMinMeshingLength = 1.0;
// The front-face offset the shape editor's slider spans: the offset of a face outline by more than this grows glyphs
// into one another or shrinks them past nothing, which the outline offset does not resolve into a sound face.
constexpr double kMaxFaceOffset = 10;
// A front-face offset this close to 0 moves the outline by far less than the weld distance: it changes nothing but
// can leave the offset's corners without a direction, and the face with them.
constexpr double kMinFaceOffset = 1e-6;
// Aspect ratios, clip planes and widths of view: a view needs a positive size. (Lenses and apertures that are not
// positive are refused by the camera, which keeps its own.)
constexpr double kMinViewSize = 1e-3;

// Entries of one field stand together. Fields read as integers take the range as whole numbers.
const SceneValueRange kRanges[] = {
    // The project's header of settings.
    {"QuendSceneManager", "RenderDPI", -1, 1, kExtent, 0},
    {"QuendSceneManager", "HardShadingAngle", -1, -180, 180, 0},
    {"QuendSceneManager", "BackgroundColor", -1, 0, 1, 0},
    {"QuendSceneManager", "DuplicationOffset", -1, -kPosition, kPosition, 0},
    {"QuendSceneManager", "GroundPlane", 1, -kPosition, kPosition, 0},
    // Cameras and lights: the node's transform, the view, the lights' own fields.
    {"CameraX", "translate", -1, -kPosition, kPosition, 0},
    {"CameraX", "rotate", -1, -kExtent, kExtent, 0},
    {"CameraX", "scale", -1, -kExtent, kExtent, 0},
    {"CameraX", "origin", -1, -kPosition, kPosition, 0},
    {"CameraX", "lens", -1, -kExtent, kExtent, 0},
    {"CameraX", "aperture", -1, -kExtent, kExtent, 0},
    {"CameraX", "aspect", -1, 0.01, 100, 0},
    {"CameraX", "clip", -1, kMinViewSize, 10 * kPosition, 0},
    {"CameraX", "eye", -1, -kPosition, kPosition, 0},
    {"CameraX", "target", -1, -kPosition, kPosition, 0},
    {"CameraX", "distance", -1, -kPosition, kPosition, 0},
    {"CameraX", "tumble-left-right", -1, -kExtent, kExtent, 0},
    {"CameraX", "tumble-up-down", -1, -kExtent, kExtent, 0},
    {"CameraX", "roll", -1, -kExtent, kExtent, 0},
    {"CameraX", "ortho-width", -1, kMinViewSize, kPosition, 0},
    {"CameraX", "under-scan", -1, -kExtent, kExtent, 0},
    {"LightX", "translate", -1, -kPosition, kPosition, 0},
    {"LightX", "rotate", -1, -kExtent, kExtent, 0},
    {"LightX", "scale", -1, -kExtent, kExtent, 0},
    {"LightX", "origin", -1, -kPosition, kPosition, 0},
    {"LightX", "lens", -1, -kExtent, kExtent, 0},
    {"LightX", "aperture", -1, -kExtent, kExtent, 0},
    {"LightX", "aspect", -1, 0.01, 100, 0},
    {"LightX", "clip", -1, kMinViewSize, 10 * kPosition, 0},
    {"LightX", "eye", -1, -kPosition, kPosition, 0},
    {"LightX", "target", -1, -kPosition, kPosition, 0},
    {"LightX", "distance", -1, -kPosition, kPosition, 0},
    {"LightX", "tumble-left-right", -1, -kExtent, kExtent, 0},
    {"LightX", "tumble-up-down", -1, -kExtent, kExtent, 0},
    {"LightX", "roll", -1, -kExtent, kExtent, 0},
    {"LightX", "ortho-width", -1, kMinViewSize, kPosition, 0},
    {"LightX", "under-scan", -1, -kExtent, kExtent, 0},
    {"LightX", "color", -1, 0, 1, 0},
    {"LightX", "intensity", -1, 0, kExtent, 0},
    {"LightX", "shadow-darkness", -1, 0, 1, 0},
    {"LightX", "shadowmap-xres", -1, 16, 8192, 0},
    {"LightX", "shadowmap-yres", -1, 16, 8192, 0},
    {"LightX", "angles", -1, 0, 90, 0},
    // The views kept in the camera-view bin.
    {"QuendCameraView", "Eye", -1, -kPosition, kPosition, 0},
    {"QuendCameraView", "Target", -1, -kPosition, kPosition, 0},
    {"QuendCameraView", "Distance", -1, -kPosition, kPosition, 0},
    {"QuendCameraView", "Tumble-left-right", -1, -kExtent, kExtent, 0},
    {"QuendCameraView", "Tumble-up-down", -1, -kExtent, kExtent, 0},
    {"QuendCameraView", "Roll", -1, -kExtent, kExtent, 0},
    {"QuendCameraView", "OrthoWidth", -1, kMinViewSize, kPosition, 0},
    // Materials: colours and fractions, and the highlight's exponent.
    {"MaterialX", "ambient", -1, 0, 1, 0},
    {"MaterialX", "diffuse", -1, 0, 1, 0},
    {"MaterialX", "specular", 0, 0, 1000, 0},
    {"MaterialX", "specular", 1, 0, 1, 0},
    {"MaterialX", "transparency", -1, 0, 1, 0},
    {"ImageMap", "domain", -1, -kExtent, kExtent, 0},
    {"ImageMap", "translate", -1, -kExtent, kExtent, 0},
    {"ImageMap", "rotate", -1, -kExtent, kExtent, 0},
    {"ImageMap", "scale", -1, -kExtent, kExtent, 0},
    // Objects, groups and their styles.
    {"Group", "translate", -1, -kPosition, kPosition, 0},
    {"Group", "rotate", -1, -kExtent, kExtent, 0},
    {"Group", "scale", -1, -kExtent, kExtent, 0},
    {"Group", "origin", -1, -kPosition, kPosition, 0},
    {"ObjectX", "translate", -1, -kPosition, kPosition, 0},
    {"ObjectX", "rotate", -1, -kExtent, kExtent, 0},
    {"ObjectX", "scale", -1, -kExtent, kExtent, 0},
    {"ObjectX", "origin", -1, -kPosition, kPosition, 0},
    {"ObjectX", "hardShadingAngle", -1, -180, 180, 0},
    {"ObjectX", "flatPreview", -1, kMinFlatteningStep, kExtent, 0},
    {"ObjectX", "flatRender", -1, kMinFlatteningStep, kExtent, 0},
    {"ObjectX", "draftTileResolution", -1, kMinMeshingLength, kExtent, 0},
    {"ObjectX", "bestTileResolution", -1, kMinMeshingLength, kExtent, 0},
    {"ObjectX", "draftEdgeMeshing", -1, kMinMeshingLength, kExtent, 0},
    {"ObjectX", "bestEdgeMeshing", -1, kMinMeshingLength, kExtent, 0},
    {"ObjectP", "translate", -1, -kPosition, kPosition, 0},
    {"ObjectP", "rotate", -1, -kExtent, kExtent, 0},
    {"ObjectP", "scale", -1, -kExtent, kExtent, 0},
    {"ObjectP", "origin", -1, -kPosition, kPosition, 0},
    {"ObjectP", "hardShadingAngle", -1, -180, 180, 0},
    {"ObjectXStyle", "frontFaceOffset", -1, -kMaxFaceOffset, kMaxFaceOffset, kMinFaceOffset},
    {"ObjectXStyle", "spikeAngle", -1, 0, 359, 0},
    {"ObjectXStyle", "pullBackDistance", -1, 0, kExtent, 0},
    // Outlines: the points of curves and glyphs, and the text's layout.
    {"Curve2", "p", -1, -kPosition, kPosition, 0},
    {"ProfileT", "p", 1, -kPosition, kPosition, 0},
    {"ProfileT", "p", 2, -kPosition, kPosition, 0},
    {"ProfileT", "ip", 1, -kPosition, kPosition, 0},
    {"ProfileT", "ip", 2, -kPosition, kPosition, 0},
    {"ProfileT", "textParms", -1, -kExtent, kExtent, 0},
    {"ProfileT", "fontParms", -1, -kExtent, kExtent, 0},
    {"ProfileT", "eMWidth", -1, -kExtent, kExtent, 0},
    {"ProfileT", "kerning", -1, -kExtent, kExtent, 0},
};

// Each field's first run of entries, ordered by keyword and class: every command of a text looks its field up, and
// a model's millions of vertex and face lines made a walk of the whole table the largest part of reading them.
struct FieldRun {
    const SceneValueRange* first;
    int32_t count;
};

bool fieldBefore(const char* keywordA, const char* classA, const char* keywordB, const char* classB) {
    const int byKeyword = std::strcmp(keywordA, keywordB);
    return byKeyword != 0 ? byKeyword < 0 : std::strcmp(classA, classB) < 0;
}

const std::vector<FieldRun>& fieldRuns() {
    static const std::vector<FieldRun> runs = [] {
        std::vector<FieldRun> made;
        const size_t n = sizeof kRanges / sizeof kRanges[0];
        for (size_t i = 0; i < n;) {
            size_t end = i + 1;
            while (end < n && std::strcmp(kRanges[end].keyword, kRanges[i].keyword) == 0 &&
                   std::strcmp(kRanges[end].className, kRanges[i].className) == 0)
                ++end;
            made.push_back({&kRanges[i], static_cast<int32_t>(end - i)});
            i = end;
        }
        // A field named again further down keeps its first run, as a walk from the top finds it.
        std::stable_sort(made.begin(), made.end(), [](const FieldRun& a, const FieldRun& b) {
            return fieldBefore(a.first->keyword, a.first->className, b.first->keyword, b.first->className);
        });
        return made;
    }();
    return runs;
}

} // namespace

const SceneValueRange* findSceneValueRanges(const char* className, const char* keyword, int32_t& count) {
    count = 0;
    if (className == nullptr || keyword == nullptr) return nullptr;
    const std::vector<FieldRun>& runs = fieldRuns();
    auto it = std::lower_bound(runs.begin(), runs.end(), 0, [&](const FieldRun& run, int) {
        return fieldBefore(run.first->keyword, run.first->className, keyword, className);
    });
    if (it == runs.end() || std::strcmp(it->first->keyword, keyword) != 0 ||
        std::strcmp(it->first->className, className) != 0)
        return nullptr;
    count = it->count;
    return it->first;
}

double heldSceneValueIn(const SceneValueRange& range, double value) {
    if (range.zeroBelow > 0 && value != 0 && value > -range.zeroBelow && value < range.zeroBelow) {
        diagErr("Scene text: a %s nearer 0 than %s is held at 0.\n", range.keyword, HeldValueText(range.zeroBelow).text);
        return 0;
    }
    return heldSceneValue(range.keyword, value, range.low, range.high);
}

} // namespace qx
