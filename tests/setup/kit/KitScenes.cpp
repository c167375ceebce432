/*
 * Builds scene members for tests out of the library edges, artwork files, fonts and plain
 * geometry. Artwork and text objects take the same path: a face profile is made in the scene
 * first, then makeObject() adds a style with the edge and an object that refers to face and style
 * by name. A null result means that a step failed, so callers check it before use.
 */
#include "tests/setup/kit/KitScenes.h"

#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/member/ObjectPlacement.h"
#include "scene/member/TransformNode.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "shapes/illustrator/ProfileI.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qx::kit {

namespace {

constexpr double kKitDepth = 20.0;

// The library profile goes into the scene before the style that names it; when it cannot be made,
// false comes back and no style is created.
bool makeStyle(SceneX& scene, const std::string& styleName, const char* edge) {
    if (createLibraryProfile(&scene, findLibraryProfile(edge)) == nullptr) return false;
    auto* style = new ObjectXStyle(&scene, styleName.c_str(), ObjectXStyle::kAllParts);
    style->setPerimProfile(edge);
    style->setDepth(kKitDepth);
    return true;
}

ObjectX* makeObject(SceneX& scene, const char* name, const char* face, const char* edge) {
    const std::string styleName = std::string(name) + " style";
    if (!makeStyle(scene, styleName, edge)) {
        ADD_FAILURE() << "no library edge " << edge;
        return nullptr;
    }
    auto* object = new ObjectX(&scene, name);
    object->setFace(face);
    object->setStyle(styleName.c_str());
    return object;
}

} // namespace

std::unique_ptr<SceneX> defaultScene(const char* name) {
    (void)createBuiltinImages();
    return createDefaultScene(name, true);
}

ObjectX* addArtworkObject(SceneX& scene, const char* name, const std::string& artworkPath, const char* edge) {
    IllustratorReader reader(&scene);
    reader.setFile(artworkPath.c_str());
    if (!reader.parse(false, nullptr, false, false)) {
        ADD_FAILURE() << artworkPath << " gives no artwork (" << reader.error().reason() << ")";
        return nullptr;
    }
    for (const AIProfileRecord& r : reader.profiles()) {
        // Records can lack a profile, and open or unfilled ones are passed over; the first filled
        // one in reading order becomes the face.
        if (r.profile != nullptr && r.profile->isFilled()) return makeObject(scene, name, r.profile->name(), edge);
    }
    ADD_FAILURE() << artworkPath << " holds no filled profile";
    return nullptr;
}

ObjectX* addTextObject(SceneX& scene, const char* name, const char* text, const std::string& fontPath,
                       const char* edge) {
    const std::string faceName = std::string(name) + " text";
    auto* profile = new ProfileT(&scene, faceName.c_str());
    if (profile->setFont(fontPath.c_str(), -1) != 0) return nullptr;
    profile->setText(text);
    return makeObject(scene, name, faceName.c_str(), edge);
}

ObjectP* addCube(SceneX& scene, const char* name, double side) {
    auto* cube = new ObjectP(&scene, name);
    PolyMesh& mesh = cube->mesh();
    const double h = side / 2;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z. With side 100, h is 50 and i = 5 (binary
    // 101) gives (50, -50, 50).
    int32_t v[8];
    for (int32_t i = 0; i < 8; ++i)
        v[i] = mesh.addVertex(Vector3((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h));
    // Outward faces, counter-clockwise seen from outside.
    const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        // The face table counts corners from 0 to 7; v turns them into the indices the mesh handed
        // out.
        const int32_t q[4] = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
        mesh.addPolygon(kPolygonFace, 0, 4, q, 0, nullptr, 0, nullptr);
    }
    return cube;
}

void addSets(SceneX& scene, int32_t count) {
    for (int32_t n = 1; n <= count; ++n) {
        char group[32];
        makeGroupName(n, group, sizeof group);
        // A set already present is left as it is, so calling again with a larger count adds just
        // the ones in between.
        if (scene.findMember(group) == nullptr) new Group(&scene, group);
    }
}

std::string kitFont(const std::string& relative) {
    // The truetype folder is tried first, then its parent, and the first hit wins.
    for (const char* root : {"/usr/share/fonts/truetype/", "/usr/share/fonts/"}) {
        const std::string path = root + relative;
        if (std::filesystem::exists(path)) return path;
    }
    return {};
}

} // namespace qx::kit
