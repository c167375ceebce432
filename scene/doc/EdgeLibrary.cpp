#include "scene/profile/EdgeLibrary.h"

#include "scene/doc/SceneX.h"
#include "scene/io/StringListStream.h"
#include "scene/profile/Profile.h"

namespace qx {

namespace {

#include "scene/doc/EdgeLibraryData.inc"

SceneX*& libraryScene() {
    static SceneX* scene = nullptr;
    return scene;
}

// Reads one stored text into the library scene; 0, or -1 when the text cannot be attached or a command fails.
int32_t readText(SceneX& scene, const char* const* lines) {
    StringListStream stream(&scene);
    if (stream.setInput(lines) != 0) return -1;
    while (stream.canRead()) {
        const int32_t r = stream.processTop();
        if (r == -3) break; // an end marker
        if (r != 0) return -1;
        // Every block of the stored texts sits inside the scene; popping the scene itself means damaged text.
        if (stream.depth() == 0) return -1;
    }
    return 0;
}

} // namespace

int32_t loadEdgeLibrary() {
    if (libraryScene() != nullptr) return -1;
    SceneX* scene = new SceneX("Edge Library");
    libraryScene() = scene;
    const char* const* texts[] = {kEdgeProfileText, kSphereText, kLightIconText};
    for (const char* const* text : texts) {
        if (readText(*scene, text) != 0) {
            resetEdgeLibrary();
            return -1;
        }
    }
    return 0;
}

int32_t edgeLibraryCount() {
    return libraryScene() != nullptr ? libraryScene()->profileCount() : 0;
}

Profile* edgeLibraryProfile(int32_t i) {
    if (i < 0 || i >= edgeLibraryCount()) return nullptr;
    return libraryScene()->profile(i);
}

const char* edgeLibraryName(int32_t i) {
    Profile* p = edgeLibraryProfile(i);
    return p != nullptr ? p->name() : nullptr;
}

MappedObject* findBuiltinObject(const char* name) {
    if (libraryScene() == nullptr || name == nullptr) return nullptr;
    return libraryScene()->findObject(name);
}

SceneX* edgeLibraryScene() {
    return libraryScene();
}

void resetEdgeLibrary() {
    SceneX* scene = libraryScene();
    libraryScene() = nullptr;
    delete scene;
}

} // namespace qx
