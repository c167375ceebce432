// What the model-file tests share: a scratch folder, file text, small imported objects, a layer-cycling extruded
// object, the fixture of the binary writers' tests with their pinned cube, and the counts an independent reader
// (assimp's command-line tool) finds in a file.
#pragma once

#include "modelio/IffCursor.h"
#include "scene/core/PtrArray.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/math/Box2.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolyMesh2.h"
#include "scene/object/ObjectP.h"
#include "scene/profile/Profile.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/object/ObjectX.h"
#include "tests/shapes/build/BuildFixtures.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace qx::test {

inline std::string modelData(const char* relative) {
    return std::string(QX_TEST_DATA) + "/modelio/" + relative;
}

// A folder of its own per test object, removed with what it holds.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/qx-modelio-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = made ? made : "/tmp";
    }
    ~ScratchDir() {
        std::string command = "rm -rf '" + dir_ + "'";
        if (dir_ != "/tmp") (void)std::system(command.c_str());
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool fileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Adds one polygon of the given corners to mesh, with texture and normal indices equal to the vertex indices when
// asked (the caller adds as many texture vertices and normals as vertices).
inline void addPolygon(PolyMesh& mesh, int32_t section, std::vector<int32_t> v, bool uv = false, bool normals = false,
                       int32_t kind = kPolygonFace) {
    const int32_t n = static_cast<int32_t>(v.size());
    mesh.addPolygon(kind, section, n, v.data(), uv ? n : 0, v.data(), normals ? n : 0, v.data());
}

// The volume a closed mesh's faces enclose: positive when every face turns counter-clockwise seen from outside,
// negative for a mesh turned inside out (the divergence theorem over a fan of each face).
inline double signedVolume(const PolyMesh& mesh) {
    double sum = 0;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace) continue;
        const Vector3& a = mesh.getVertex(p.vertexList()[0]);
        for (int32_t k = 1; k + 1 < p.count(); ++k)
            sum += a.dot(mesh.getVertex(p.vertexList()[k]).cross(mesh.getVertex(p.vertexList()[k + 1])));
    }
    return sum / 6;
}

// The share of corner normals that point away from the centre of the mesh's points: 1 for a convex closed mesh
// whose normals face outward.
inline double outwardNormalShare(const PolyMesh& mesh) {
    Vector3 centre(0, 0, 0);
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) centre = centre + mesh.getVertex(i);
    centre = centre.scaled(1.0 / std::max(mesh.vertexCount(), 1));
    int64_t outward = 0, all = 0;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        if (p.kind() != kPolygonFace || p.normalList() == nullptr) continue;
        for (int32_t k = 0; k < p.count(); ++k, ++all)
            if ((mesh.getVertex(p.vertexList()[k]) - centre).dot(mesh.getNormal(p.normalList()[k])) > 0) ++outward;
    }
    return all > 0 ? static_cast<double>(outward) / static_cast<double>(all) : 0.0;
}

// A unit cube's eight corners with a texture vertex and an up normal each.
inline void addCubeCorners(PolyMesh& mesh, double size = 1.0) {
    for (int32_t i = 0; i < 8; ++i) {
        mesh.addVertex(Vector3((i & 1) * size, ((i >> 1) & 1) * size, ((i >> 2) & 1) * size));
        mesh.addUV(Vector3(i & 1, (i >> 1) & 1, 0));
        mesh.addNormal(Vector3(0, 1, 0));
    }
}

// The six faces of the cube, counter-clockwise seen from outside, in the given sections.
inline void addCubeFaces(PolyMesh& mesh, std::vector<int32_t> sections, bool uv = true, bool normals = true) {
    const std::vector<std::vector<int32_t>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (size_t f = 0; f < faces.size(); ++f) addPolygon(mesh, sections[f % sections.size()], faces[f], uv, normals);
}

// A face profile of one fixed outline whose class name is the layer-cycling profile's, standing in for it.
class CycleFace : public Profile {
public:
    CycleFace(SceneInterface* owner, const char* name, const char* cls = "ProfileM") : Profile(owner, name), cls_(cls) {
        addOutline(outline, square(0, 0, 1));
    }
    Registry& keywordTable() override {
        static Registry t;
        return t;
    }
    const char* className() const override { return cls_; }
    void markChanged() override {}
    uint32_t stamp() override { return 1; }
    void touch() override {}
    InputProfile2* sourceCurves() override { return &curves; }
    const PolyMesh2* getOutlines(double, double, uint32_t* stampOut) override {
        if (stampOut != nullptr) *stampOut = 1;
        return &outline;
    }
    Box2 bounds() override { return Box2(); }

    InputProfile2 curves;
    PolyMesh2 outline;

private:
    const char* cls_;
};

// A straight extrusion of a unit square whose face profile counts as layer cycling.
struct CyclingObject {
    CyclingObject(SceneX& scene, const char* name) {
        new CycleFace(&scene, "cycle face");
        auto* edge = new CycleFace(&scene, "cycle edge", "ProfileI");
        straightProfile(edge->curves);
        auto* style = new ObjectXStyle(&scene, "cycle style", 15);
        style->setPerimProfile("cycle edge");
        style->setDepth(1);
        object = new ObjectX(&scene, name);
        object->setFace("cycle face");
        object->setStyle("cycle style");
    }
    ObjectX* object = nullptr;
};

// A writer test's scene and the one file it writes, in a folder of its own removed after the test.
class BinaryExportTest : public ::testing::Test {
protected:
    // prefix names the folder under the temporary directory, fileName the written file inside it.
    BinaryExportTest(const char* prefix, const char* fileName) : prefix_(prefix), fileName_(fileName) {}

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / fileName_).string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<uint8_t> bytes() {
        std::vector<uint8_t> b;
        EXPECT_TRUE(loadBinaryFile(path.c_str(), b).ok());
        return b;
    }

    // A unit cube of eight vertices and six quads, in one section, optionally with one normal per face.
    ObjectP* cube(const char* name, bool faceNormals) {
        auto* o = new ObjectP(&scene, name);
        for (int32_t i = 0; i < 8; ++i) o->mesh().addVertex(Vector3(i & 1, (i >> 1) & 1, (i >> 2) & 1));
        const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int32_t f = 0; f < 6; ++f) {
            int32_t n[4];
            if (faceNormals) {
                const int32_t k = o->mesh().addNormal(Vector3(f, 0, 1).normalized());
                for (int32_t& x : n) x = k;
            }
            o->mesh().addPolygon(kPolygonFace, 0, 4, faces[f], 0, nullptr, faceNormals ? 4 : 0, n);
        }
        return o;
    }

    // The object of the pinned exports: the cube with face normals, four faces in section 0 and two in section 1,
    // section 1 painted with a material of its own, moved, turned and pivoted off its corner.
    ObjectP* goldenCube() {
        auto* m = new MaterialX(&scene, "paint");
        m->setDiffuse(ColorRGBA(0.8f, 0.4f, 0.2f, 1.0f));
        m->setSpecular(40.0, 0.5);
        ObjectP* o = cube("cube", true);
        auto* c = new ObjectP(&scene, "cube2");
        for (int32_t i = 0; i < o->mesh().vertexCount(); ++i) c->mesh().addVertex(o->mesh().getVertex(i));
        for (int32_t i = 0; i < o->mesh().normalCount(); ++i) c->mesh().addNormal(o->mesh().getNormal(i));
        for (int32_t f = 0; f < 6; ++f) {
            const PolyMesh::Polygon& p = o->mesh().polygon(f);
            c->mesh().addPolygon(kPolygonFace, f < 4 ? 0 : 1, 4, p.vertexList(), 0, nullptr, 4, p.normalList());
        }
        c->setMaterial(1, "paint");
        c->transform().setTranslate(Vector3(1, -2, 3));
        c->transform().setRotate(Vector3(10, 20, 30));
        c->transform().setOrigin(Vector3(0.5, 0.5, 0.5));
        return c;
    }

    // The written file against the golden one, byte for byte; with QX_WRITE_GOLDENS set the golden is written anew.
    void expectGolden(const std::string& golden) {
        if (std::getenv("QX_WRITE_GOLDENS") != nullptr)
            std::filesystem::copy_file(path, golden, std::filesystem::copy_options::overwrite_existing);
        std::vector<uint8_t> expected;
        ASSERT_TRUE(loadBinaryFile(golden.c_str(), expected).ok());
        EXPECT_EQ(bytes(), expected);
    }

    std::filesystem::path dir;
    std::string path;
    SceneX scene;

private:
    std::string prefix_;
    std::string fileName_;
};

struct AssimpCounts {
    bool ran = false;
    int64_t meshes = -1, vertices = -1, faces = -1;
};

// What "assimp info" reports for the file; ran is false when the tool is missing or fails.
inline AssimpCounts assimpInfo(const std::string& path) {
    AssimpCounts c;
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) return c;
    std::string command = "assimp info '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return c;
    char line[512];
    bool meshesSeen = false;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        long long v = 0;
        if (!meshesSeen && std::sscanf(line, "Meshes: %lld", &v) == 1) {
            c.meshes = v;
            meshesSeen = true;
        } else if (std::sscanf(line, "Vertices: %lld", &v) == 1) {
            c.vertices = v;
        } else if (std::sscanf(line, "Faces: %lld", &v) == 1) {
            c.faces = v;
        }
    }
    c.ran = pclose(pipe) == 0 && c.faces >= 0;
    return c;
}

} // namespace qx::test
