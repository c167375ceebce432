#include "render/software/VisibilityTiles.h"
#include "scene/core/Diagnostics.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"
#include "tests/render/RenderTestScene.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::addCamera;
using test::addFace;

RenderSettings settingsOf(double width, double height, uint8_t grid) {
    RenderSettings s;
    s.width = width;
    s.height = height;
    s.aaGrid = grid;
    return s;
}

// An orthographic camera whose view is 10 units wide: on a 10 x 10 screen of grid g, X = g (5 + x), Y = g (5 + y).
CameraX* orthoCamera(SceneX& scene) {
    CameraX* camera = addCamera(scene);
    camera->setProjection(CameraBase::kOrthographic);
    camera->setOrthoWidth(10);
    return camera;
}

std::vector<Vector3> square(double half, double z) {
    return {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
}

// The objects of a subpixel's fragment list, front to back.
std::string listAt(const VisibilityTile& tile, int32_t x, int32_t y) {
    std::string names;
    for (const Fragment* f = tile.fragmentListAt(x, y); f != nullptr; f = f->next) {
        if (!names.empty()) names += ",";
        names += tile.triangle(f->triangle).ref.object->name();
    }
    return names;
}

TEST(VisibilityTiles, TileGridIsColumnMajor) {
    SceneX scene;
    addCamera(scene);
    RenderSettings s = settingsOf(641, 641, 1);
    s.maxTileArea = 90000; // tiles of 300 subpixels
    DiagnosticsCapture capture;
    VisibilityTiles vis(scene, s, nullptr);
    EXPECT_NE(capture.output().find("Maximum Tile Area set to 90000 subpixels.\nScreen tiled to 9 sections.\n"),
              std::string::npos);
    EXPECT_NE(capture.output().find("Scene contains 0 triangles.\nsetup done...\n"), std::string::npos);
    ASSERT_EQ(vis.allTileCount(), 9);
    EXPECT_EQ(vis.tileSide(), 300);
    const int32_t columns[3][2] = {{0, 299}, {300, 599}, {600, 640}};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            const VisibilityTile* t = vis.tileAt(i * 3 + j);
            EXPECT_EQ(t->x0, columns[i][0]);
            EXPECT_EQ(t->x1, columns[i][1]);
            EXPECT_EQ(t->y0, columns[j][0]);
            EXPECT_EQ(t->y1, columns[j][1]);
        }
    EXPECT_EQ(vis.tileCount(), 0);
}

TEST(VisibilityTiles, FragmentOrderOpaqueCutAndEqualDepths) {
    struct Case {
        int32_t cutBehindOpaque;
        double transparencyOfA;
        const char* expected;
    } cases[] = {
        // Every surface stays: depth order, and the later of two equal depths goes behind.
        {0, 0.0, "A,C,B"},
        // A nearer opaque surface cuts everything behind it, whatever came first.
        {1, 0.0, "A"},
        // A see-through A keeps B behind it; C at A's depth is opaque and ends the list there.
        {1, 0.5, "A,C"},
    };
    for (const Case& c : cases) {
        SceneX scene;
        orthoCamera(scene);
        test::addMaterial(scene, "glass", ColorRGBA(1, 1, 1, 1), c.transparencyOfA);
        // Rasterised in scene order: B first, then A, then C at A's depth.
        addFace(scene, "B", square(5, -10));
        addFace(scene, "A", square(5, -5))->setMaterial(0, "glass");
        addFace(scene, "C", square(5, -5));
        RenderSettings s = settingsOf(10, 10, 1);
        s.cutBehindOpaque = c.cutBehindOpaque;
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, s, nullptr);
        ASSERT_EQ(vis.tileCount(), 1);
        VisibilityTile* tile = vis.getTile(0);
        EXPECT_EQ(listAt(*tile, 7, 2), c.expected) << c.cutBehindOpaque << " " << c.transparencyOfA;
        const Fragment* head = tile->fragmentListAt(7, 2);
        ASSERT_NE(head, nullptr);
        EXPECT_FLOAT_EQ(head->depth, 5.0f);
    }
}

TEST(VisibilityTiles, NearPlaneClipping) {
    struct Case {
        std::vector<Vector3> corners;
        int32_t pieces;
    } cases[] = {
        {{{-1, -1, -0.5}, {1, -1, -0.5}, {0, 1, -0.5}}, 0}, // all nearer than the near plane at 1
        {{{-1, -1, -5}, {1, -1, -5}, {0, 1, 1}}, 2},        // one corner behind: a quadrilateral, two pieces
        {{{-1, -1, -5}, {1, -1, 1}, {0, 1, 1}}, 1},         // two corners behind: one triangle
        {{{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}}, 1},
    };
    for (const Case& c : cases) {
        SceneX scene;
        addCamera(scene);
        addFace(scene, "tri", c.corners);
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, settingsOf(32, 32, 1), nullptr);
        EXPECT_EQ(vis.triangleCount(), c.pieces);
    }
}

TEST(VisibilityTiles, HalfCoveredPixel) {
    SceneX scene;
    orthoCamera(scene);
    // x from -5 to -0.5 covers screen X 0..9 of a grid-2 screen: subpixel 8 (centre 8.5) in, 9 (9.5) out.
    addFace(scene, "left", {{-5, -5, -5}, {-0.5, -5, -5}, {-0.5, 5, -5}, {-5, 5, -5}});
    DiagnosticsCapture quiet;
    VisibilityTiles vis(scene, settingsOf(10, 10, 2), nullptr);
    ASSERT_EQ(vis.tileCount(), 1);
    VisibilityTile* tile = vis.getTile(0);
    const SurfaceRecord* half = tile->pixelSurfaces(4, 6);
    ASSERT_NE(half, nullptr);
    EXPECT_FLOAT_EQ(half->coverage, 0.5f);
    EXPECT_EQ(half->other, nullptr);
    EXPECT_EQ(half->behind, nullptr);
    const SurfaceRecord* full = tile->pixelSurfaces(2, 6);
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->coverage, 1.0f);
    EXPECT_EQ(tile->pixelSurfaces(6, 6), nullptr);
}

TEST(VisibilityTiles, SeeThroughSurfaceKeepsWhatIsBehind) {
    SceneX scene;
    orthoCamera(scene);
    test::addMaterial(scene, "glass", ColorRGBA(1, 1, 1, 1), 0.5);
    addFace(scene, "A", square(5, -5))->setMaterial(0, "glass");
    addFace(scene, "B", square(5, -8));
    DiagnosticsCapture quiet;
    VisibilityTiles vis(scene, settingsOf(10, 10, 3), nullptr);
    VisibilityTile* tile = vis.getTile(0);
    const SurfaceRecord* s = tile->pixelSurfaces(7, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(tile->triangle(s->triangle).ref.object->name(), "A");
    ASSERT_NE(s->behind, nullptr);
    EXPECT_STREQ(tile->triangle(s->behind->triangle).ref.object->name(), "B");
    EXPECT_FLOAT_EQ(s->behind->coverage, 1.0f);
    EXPECT_EQ(s->other, nullptr);
}

// Barycentric weights of the ray from the eye through (dx, dy, -1) on triangle p: the independent oracle.
bool rayWeights(const Vector3& dir, const Vector3 p[3], double& u, double& v) {
    const Vector3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const Vector3 h = dir.cross(e2);
    const double det = e1.dot(h);
    if (std::fabs(det) < 1e-12) return false;
    const Vector3 s = Vector3(0, 0, 0) - p[0];
    const double b1 = s.dot(h) / det;
    const Vector3 q = s.cross(e1);
    const double b2 = dir.dot(q) / det;
    // Point = p0 + b1 e1 + b2 e2: weight of corner 0 is 1 - b1 - b2, of corner 1 b1.
    u = 1 - b1 - b2;
    v = b1;
    return true;
}

TEST(VisibilityTiles, PerspectiveCorrectTextureWeights) {
    SceneX scene;
    addCamera(scene); // lens 50, aperture 35, at the origin looking down -z
    const Vector3 p[3] = {{-3, -2, -4}, {4, -3, -12}, {0, 5, -7}};
    addFace(scene, "slanted", {p[0], p[1], p[2]});
    const int32_t W = 40;
    DiagnosticsCapture quiet;
    VisibilityTiles vis(scene, settingsOf(W, W, 1), nullptr);
    ASSERT_EQ(vis.tileCount(), 1);
    VisibilityTile* tile = vis.getTile(0);
    const double scale = W / 35.0 * 50.0; // subpixels per unit of x / D
    int32_t checked = 0;
    for (int32_t py = 0; py < W; ++py)
        for (int32_t px = 0; px < W; ++px) {
            const SurfaceRecord* s = tile->pixelSurfaces(px, py);
            if (s == nullptr || s->coverage < 1.0f) continue;
            const Vector3 dir((px + 0.5 - W / 2.0) / scale, (py + 0.5 - W / 2.0) / scale, -1.0);
            double u = 0, v = 0;
            ASSERT_TRUE(rayWeights(dir, p, u, v));
            EXPECT_NEAR(s->u, u, 2e-5) << px << "," << py;
            EXPECT_NEAR(s->v, v, 2e-5) << px << "," << py;
            // The footprint's corners (X0, Y0), (X0, Y0 + 1), (X0 + 1, Y0 + 1), (X0 + 1, Y0) by the same oracle.
            const int32_t offsets[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int32_t c = 0; c < 4; ++c) {
                const Vector3 corner((px + offsets[c][0] - W / 2.0) / scale, (py + offsets[c][1] - W / 2.0) / scale,
                                     -1.0);
                ASSERT_TRUE(rayWeights(corner, p, u, v));
                EXPECT_NEAR(s->cornerU[c], u, 2e-5) << "corner " << c;
                EXPECT_NEAR(s->cornerV[c], v, 2e-5) << "corner " << c;
            }
            ++checked;
        }
    EXPECT_GT(checked, 20);
}

// An orthographic view 10 units wide on a 40 x 20 screen (aspect 2): a 2 x 2 square covers sx x sy subpixels per
// unit with sx = sy = the larger of W / ow = 4 and H c / ow (c the target aspect, else the camera's), or, when the
// camera scales vertically, sx = W / ow and sy = H c / ow.
TEST(VisibilityTiles, OrthographicScaleFromTheWiderSide) {
    struct Case {
        double cameraAspect, targetAspect;
        bool scaleVertically;
        int32_t across, down;
    } cases[] = {
        {1, 0, false, 8, 8},   // c = 1 below a = 2: W / ow = 4
        {4, 0, false, 16, 16}, // c = 4: H c / ow = 8
        {1, 4, false, 16, 16}, // the target aspect before the camera's
        {1, 0, true, 8, 4},    // sx = 4, sy = H c / ow = 2
    };
    for (const Case& c : cases) {
        SceneX scene;
        CameraX* camera = orthoCamera(scene);
        camera->setAspect(c.cameraAspect);
        camera->setScaleVertically(c.scaleVertically);
        addFace(scene, "square", square(1, -5));
        RenderSettings s = settingsOf(40, 20, 1);
        s.targetAspect = c.targetAspect;
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, s, nullptr);
        ASSERT_EQ(vis.tileCount(), 1);
        VisibilityTile* tile = vis.getTile(0);
        int32_t across = 0, down = 0;
        for (int32_t x = 0; x < 40; ++x) across += tile->fragmentListAt(x, 10) != nullptr;
        for (int32_t y = 0; y < 20; ++y) down += tile->fragmentListAt(20, y) != nullptr;
        EXPECT_EQ(across, c.across) << c.cameraAspect << " " << c.targetAspect << " " << c.scaleVertically;
        EXPECT_EQ(down, c.down) << c.cameraAspect << " " << c.targetAspect << " " << c.scaleVertically;
    }
}

TEST(VisibilityTiles, FacesOfAnyCornerCountAndDegenerateFaces) {
    for (int32_t n : {300, 5000}) {
        SceneX scene;
        addCamera(scene);
        std::vector<Vector3> ring;
        for (int32_t k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            ring.push_back(Vector3(10 * std::cos(a), 10 * std::sin(a), -40));
        }
        addFace(scene, "disc", ring);
        addFace(scene, "line", {{0, 0, -10}, {1, 1, -10}});
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, settingsOf(48, 48, 2), nullptr);
        EXPECT_EQ(vis.triangleCount(), n - 2);
        int32_t covered = 0;
        for (int32_t t = 0; t < vis.tileCount(); ++t) {
            VisibilityTile* tile = vis.getTile(t);
            for (int32_t py = tile->py0; py <= tile->py1; ++py)
                for (int32_t px = tile->px0; px <= tile->px1; ++px)
                    if (tile->pixelSurfaces(px, py) != nullptr) ++covered;
            vis.releaseTile(t);
        }
        // The disc's radius is 10 / 40 x 50 / 35 x 48 = 17.1 pixels: about 920 pixels.
        EXPECT_NEAR(covered, M_PI * 17.14 * 17.14, 60) << n;
    }
}

TEST(VisibilityTiles, FindsTheDefaultCameraByName) {
    SceneX scene;
    CameraX* first = addCamera(scene, "other");
    CameraX* dflt = addCamera(scene, "dflt_cam");
    DiagnosticsCapture capture;
    VisibilityTiles vis(scene, settingsOf(8, 8, 1), nullptr);
    EXPECT_EQ(vis.camera(), dflt);
    VisibilityTiles given(scene, settingsOf(8, 8, 1), first);
    EXPECT_EQ(given.camera(), first);
    SceneX none;
    VisibilityTiles without(none, settingsOf(8, 8, 1), nullptr);
    EXPECT_FALSE(without.hasCamera());
    EXPECT_EQ(without.tileCount(), 0);
    EXPECT_NE(capture.text().find("no camera \"dflt_cam\""), std::string::npos);
}

// A tile made a band of pixel rows at a time gives every subpixel the list a whole-tile prepare gives: the same
// triangles, depths and cuts, in the same order, at bands of one row, of a few, and across the tile's last row.
TEST(VisibilityTiles, BandsOfRowsGiveTheWholeTilesLists) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    RenderSettings s = settingsOf(150, 110, 3);
    s.maxTileArea = 1600; // tiles 40 pixels on a side: some of them cut by the screen's edges
    VisibilityTiles vis(*scene, s, nullptr);
    ASSERT_GT(vis.tileCount(), 4);
    auto listOf = [](const Fragment* f) {
        std::vector<std::pair<int32_t, float>> list;
        for (; f != nullptr; f = f->next) list.emplace_back(f->triangle, f->depth);
        return list;
    };
    int64_t fragments = 0;
    for (int32_t t = 0; t < vis.tileCount(); ++t) {
        VisibilityTile* tile = vis.prepareTile(t);
        ASSERT_NE(tile, nullptr);
        std::vector<std::vector<std::pair<int32_t, float>>> whole;
        for (int32_t y = tile->y0; y <= tile->y1; ++y)
            for (int32_t x = tile->x0; x <= tile->x1; ++x) {
                whole.push_back(listOf(tile->fragmentListAt(x, y)));
                fragments += static_cast<int64_t>(whole.back().size());
            }
        for (int32_t rows : {1, 7, 64}) {
            size_t at = 0;
            for (int32_t band = tile->py0; band <= tile->py1; band += rows) {
                tile->prepareRows(band, band + rows - 1);
                for (int32_t y = band * tile->grid; y <= std::min(tile->y1, (band + rows) * tile->grid - 1); ++y)
                    for (int32_t x = tile->x0; x <= tile->x1; ++x, ++at)
                        ASSERT_TRUE(listOf(tile->fragmentListAt(x, y)) == whole[at])
                            << "tile " << t << ", rows " << rows << ", subpixel " << x << ", " << y;
                // Rows outside the band hold nothing.
                EXPECT_EQ(tile->fragmentListAt(tile->x0, band * tile->grid - 1), nullptr);
            }
            EXPECT_EQ(at, whole.size());
        }
        vis.releaseTile(t);
    }
    EXPECT_GT(fragments, 10000);
}

// The surface trees of every pixel of every tile, flattened (triangle, coverage, weights, then the trees beside and
// behind), each tile made a band of `rows` pixel rows at a time; setups adds up the triangles the tiles set up.
std::vector<double> surfacesOf(VisibilityTiles& vis, int32_t rows, int64_t& setups, int64_t& listed) {
    std::vector<double> out;
    auto add = [&out](const SurfaceRecord* s, auto& self) -> void {
        if (s == nullptr) {
            out.push_back(-1);
            return;
        }
        out.insert(out.end(), {double(s->triangle), s->coverage, s->u, s->v});
        for (int32_t c = 0; c < 4; ++c) out.insert(out.end(), {double(s->cornerU[c]), double(s->cornerV[c])});
        self(s->other, self);
        self(s->behind, self);
    };
    setups = listed = 0;
    for (int32_t t = 0; t < vis.tileCount(); ++t) {
        VisibilityTile* tile = vis.tileToPrepare(t);
        for (int32_t band = tile->py0; band <= tile->py1; band += rows) {
            const int32_t last = std::min(tile->py1, band + rows - 1);
            tile->prepareRows(band, last);
            for (int32_t py = band; py <= last; ++py)
                for (int32_t px = tile->px0; px <= tile->px1; ++px) add(tile->pixelSurfaces(px, py), add);
        }
        setups += tile->setupCount();
        listed += tile->triangleCount();
        vis.releaseTile(t);
    }
    return out;
}

// A tile sets its triangles up in a scratch of bounded size and sets up again one it needs after the scratch started
// afresh: with a scratch of a single triangle, or a few, every pixel's surfaces are those of a scratch that holds the
// whole tile, whole tiles or bands of rows at a time, in tiles large or small.
TEST(VisibilityTiles, ASetUpScratchSmallerThanTheTileGivesTheSameSurfaces) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::bevelledTextScene();
    ASSERT_NE(scene, nullptr) << "DejaVu Sans Bold is not installed";
    struct Case {
        const char* what;
        int32_t tileArea, rows;
    } cases[] = {{"one tile, whole", 1 << 20, 1000}, {"one tile, bands of 3 rows", 1 << 20, 3},
                 {"tiles of 30 pixels, bands of 8 rows", 900, 8}};
    test::eachCase(cases, [&](const Case& c) {
        RenderSettings s = settingsOf(160, 120, 3);
        s.maxTileArea = c.tileArea;
        VisibilityMemory whole;
        whole.setupsKept = 1 << 30;
        int64_t setups = 0, listed = 0;
        std::vector<double> expected;
        {
            VisibilityTiles vis(*scene, s, nullptr, &whole);
            expected = surfacesOf(vis, c.rows, setups, listed);
        }
        EXPECT_EQ(setups, listed) << c.what; // each triangle set up once
        EXPECT_GT(listed, 2000) << c.what;
        for (int32_t kept : {1, 7, 100}) {
            VisibilityMemory small;
            small.setupsKept = kept;
            VisibilityTiles vis(*scene, s, nullptr, &small);
            const std::vector<double> got = surfacesOf(vis, c.rows, setups, listed);
            EXPECT_GT(setups, listed) << c.what << ", " << kept; // the scratch did start afresh
            ASSERT_EQ(got.size(), expected.size()) << c.what << ", " << kept;
            EXPECT_TRUE(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)) == 0)
                << c.what << ", " << kept;
        }
    });
}

// Every subpixel of every tile holds, front to back, exactly the faces over its centre, found here by a plain test
// of each face against each centre: a triangle left out of a tile it reaches, listed with rows short of its own, set
// up with another's corners or named by another's number shows. Hundreds of small triangles of objects of their own,
// each its own run of polygons, and objects of triangles and four-corner faces in turn (some starting with either),
// are binned a few runs at a time or all at once, in tiles small and large, each tile made in bands.
TEST(VisibilityTiles, EachSubpixelListsTheTrianglesOverItsCentre) {
    struct Face {
        double x[4], y[4], z;
        int32_t corners;
        std::string name;
    };
    std::mt19937 random(85);
    // Past the screen's top and right edges but not its left and bottom ones, where a corner's negative subpixel
    // coordinate rounds the other way.
    std::uniform_real_distribution<double> at(-3.2, 5.5), atGroup(-1.0, 5.5), size(-1.6, 1.6);
    constexpr size_t kSingles = 240, kGroup = 10;
    std::vector<Face> faces(300);
    for (size_t i = 0; i < faces.size(); ++i) {
        Face& f = faces[i];
        const size_t group = (i - kSingles) / kGroup, inGroup = (i - kSingles) % kGroup;
        const bool single = i < kSingles;
        const double cx = single ? at(random) : atGroup(random), cy = single ? at(random) : atGroup(random);
        for (int32_t k = 0; k < 3; ++k) {
            f.x[k] = cx + size(random);
            f.y[k] = cy + size(random);
        }
        f.corners = !single && (inGroup + group) % 3 == 2 ? 4 : 3;
        // A fourth corner beyond the diagonal from the second: a convex face.
        const double mx = (f.x[0] + f.x[2]) / 2, my = (f.y[0] + f.y[2]) / 2;
        f.x[3] = mx + 0.3 * (mx - f.x[1]);
        f.y[3] = my + 0.3 * (my - f.y[1]);
        f.z = -2.0 - 0.05 * double(i); // a depth of its own: the order of a list is that of the depths
        f.name = single ? "f" + std::to_string(i) : "g" + std::to_string(group);
    }
    SceneX scene;
    orthoCamera(scene);
    for (size_t i = 0; i < kSingles; ++i) {
        const Face& f = faces[i];
        addFace(scene, f.name.c_str(), {{f.x[0], f.y[0], f.z}, {f.x[1], f.y[1], f.z}, {f.x[2], f.y[2], f.z}});
    }
    for (size_t first = kSingles; first < faces.size(); first += kGroup) {
        auto* object = new ObjectP(&scene, faces[first].name.c_str());
        PolyMesh& mesh = object->mesh();
        for (size_t i = first; i < first + kGroup; ++i) {
            const Face& f = faces[i];
            std::vector<int32_t> v;
            for (int32_t k = 0; k < f.corners; ++k) v.push_back(mesh.addVertex(Vector3(f.x[k], f.y[k], f.z)));
            mesh.addPolygon(kPolygonFace, 0, f.corners, v.data(), 0, nullptr, 0, nullptr);
        }
        object->addStateFlags(ObjectP::kBoundsStale);
    }
    struct Case {
        int32_t runsBinned, tileArea, grid;
    } cases[] = {{1, 64, 2}, {7, 64, 2}, {kRunsBinned, 64, 2}, {7, 400, 3}, {1000, 1 << 20, 1}, {3, 30, 1}};
    test::eachCase(cases, [&](const Case& c) {
        const std::string what = "runs " + std::to_string(c.runsBinned) + ", tile area " + std::to_string(c.tileArea) +
                                 ", grid " + std::to_string(c.grid);
        // A view 10 units wide on 40 pixels: X = g (20 + 4 x), Y = g (20 + 4 y).
        RenderSettings s = settingsOf(40, 40, static_cast<uint8_t>(c.grid));
        s.maxTileArea = c.tileArea;
        s.cutBehindOpaque = 0; // every triangle over a centre stays in its list
        s.targetAspect = 1;    // the view's width and height alike
        VisibilityMemory memory;
        memory.runsBinned = c.runsBinned;
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, s, nullptr, &memory);
        ASSERT_GT(vis.tileCount(), c.tileArea < 100 ? 20 : c.tileArea < 1000 ? 3 : 0) << what;
        // Each face's edges on the screen, as unit normals and offsets, and its box there.
        struct Edges {
            double nx[3], ny[3], d[3];
            double xMin, xMax, yMin, yMax;
        };
        // Each face as the triangles of its fan, with its name.
        std::vector<Edges> edges;
        std::vector<const std::string*> names;
        for (size_t i = 0; i < faces.size(); ++i)
            for (int32_t fan = 0; fan + 2 < faces[i].corners; ++fan) {
                double sx[3], sy[3];
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t corner = k == 0 ? 0 : fan + k;
                    sx[k] = c.grid * (20 + 4 * faces[i].x[corner]);
                    sy[k] = c.grid * (20 + 4 * faces[i].y[corner]);
                }
                names.push_back(&faces[i].name);
                Edges& e = edges.emplace_back();
                for (int32_t k = 0; k < 3; ++k) {
                    const int32_t n = (k + 1) % 3;
                    const double ex = sx[n] - sx[k], ey = sy[n] - sy[k], length = std::hypot(ex, ey);
                    e.nx[k] = -ey / length;
                    e.ny[k] = ex / length;
                    e.d[k] = -(e.nx[k] * sx[k] + e.ny[k] * sy[k]);
                }
                e.xMin = std::min({sx[0], sx[1], sx[2]}) - 1;
                e.xMax = std::max({sx[0], sx[1], sx[2]}) + 1;
                e.yMin = std::min({sy[0], sy[1], sy[2]}) - 1;
                e.yMax = std::max({sy[0], sy[1], sy[2]}) + 1;
            }
        // The faces over the centre of each subpixel, front to back, made face by face over each face's box; a
        // centre on an edge is not checked.
        const int32_t side = 40 * c.grid;
        std::vector<std::string> over(static_cast<size_t>(side) * static_cast<size_t>(side));
        std::vector<bool> onEdge(over.size(), false);
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edges& e = edges[i];
            const int32_t x0 = std::max(0, int32_t(e.xMin)), x1 = std::min(side - 1, int32_t(e.xMax));
            const int32_t y0 = std::max(0, int32_t(e.yMin)), y1 = std::min(side - 1, int32_t(e.yMax));
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) {
                    const size_t at = size_t(y) * size_t(side) + size_t(x);
                    int32_t inside = 0;
                    for (int32_t k = 0; k < 3; ++k) {
                        const double d = e.nx[k] * (x + 0.5) + e.ny[k] * (y + 0.5) + e.d[k];
                        if (std::fabs(d) < 1e-6) onEdge[at] = true;
                        inside += d > 0 ? 1 : -1;
                    }
                    if (inside == 3 || inside == -3) over[at] += (over[at].empty() ? "" : ",") + *names[i];
                }
        }
        int64_t checked = 0, filled = 0;
        std::vector<bool> seen(over.size(), false);
        for (int32_t t = 0; t < vis.tileCount(); ++t) {
            VisibilityTile* tile = vis.tileToPrepare(t);
            ASSERT_NE(tile, nullptr) << what;
            for (int32_t band = tile->py0; band <= tile->py1; band += 2) {
                tile->prepareRows(band, band + 1);
                const int32_t yLast = std::min(tile->y1, (band + 2) * tile->grid - 1);
                for (int32_t y = std::max(tile->y0, band * tile->grid); y <= yLast; ++y)
                    for (int32_t x = tile->x0; x <= tile->x1; ++x) {
                        const size_t at = size_t(y) * size_t(side) + size_t(x);
                        seen[at] = true;
                        if (onEdge[at]) continue;
                        ++checked;
                        filled += over[at].empty() ? 0 : 1;
                        ASSERT_EQ(listAt(*tile, x, y), over[at]) << what << ", subpixel " << x << ", " << y;
                    }
            }
            vis.releaseTile(t);
        }
        // The subpixels of tiles that list nothing are empty.
        for (size_t at = 0; at < over.size(); ++at)
            if (!seen[at] && !onEdge[at]) {
                ASSERT_EQ(over[at], "") << what << ", subpixel " << at % size_t(side) << ", " << at / size_t(side);
            }
        EXPECT_GT(filled, checked / 2) << what;
    });
}

// Lists held to a few fragments are the first fragments of the whole lists, to the triangle and the depth: many
// overlapping faces in a made-up order, a few sharing each depth (the later of two equal depths goes behind), some
// see-through and some opaque, with and without the cut behind opaque surfaces, in tiles made in bands.
TEST(VisibilityTiles, ListsHeldToAFewFragmentsAreTheFrontOfTheWholeLists) {
    std::mt19937 random(1085);
    std::uniform_real_distribution<double> at(-5.0, 4.0), size(-3.0, 3.0);
    std::uniform_int_distribution<int32_t> depth(2, 7), glass(0, 2);
    SceneX scene;
    orthoCamera(scene);
    test::addMaterial(scene, "glass", ColorRGBA(1, 1, 1, 1), 0.5);
    for (int32_t i = 0; i < 120; ++i) {
        const double cx = at(random), cy = at(random), z = -double(depth(random));
        ObjectP* face = addFace(scene, ("f" + std::to_string(i)).c_str(),
                                {{cx + size(random), cy + size(random), z},
                                 {cx + size(random), cy + size(random), z},
                                 {cx + size(random), cy + size(random), z}});
        if (glass(random) != 0) face->setMaterial(0, "glass");
    }
    // Every fragment list of the scene, subpixel by subpixel, as triangle and depth pairs.
    auto lists = [&](int32_t cut, int32_t kept) {
        RenderSettings s = settingsOf(40, 40, 2);
        s.maxTileArea = 300;
        s.cutBehindOpaque = cut;
        s.targetAspect = 1;
        VisibilityMemory memory;
        memory.fragmentsKept = kept;
        VisibilityTiles vis(scene, s, nullptr, &memory);
        std::vector<std::vector<std::pair<int32_t, float>>> out(80 * 80);
        for (int32_t t = 0; t < vis.tileCount(); ++t) {
            VisibilityTile* tile = vis.tileToPrepare(t);
            for (int32_t band = tile->py0; band <= tile->py1; band += 3) {
                tile->prepareRows(band, band + 2);
                const int32_t yLast = std::min(tile->y1, (band + 3) * tile->grid - 1);
                for (int32_t y = std::max(tile->y0, band * tile->grid); y <= yLast; ++y)
                    for (int32_t x = tile->x0; x <= tile->x1; ++x)
                        for (const Fragment* f = tile->fragmentListAt(x, y); f != nullptr; f = f->next)
                            out[size_t(y) * 80 + size_t(x)].emplace_back(
                                tile->triangle(f->triangle).screenIndex, f->depth);
            }
            vis.releaseTile(t);
        }
        return out;
    };
    DiagnosticsCapture quiet;
    struct Case {
        int32_t cut, kept;
    } cases[] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}};
    test::eachCase(cases, [&](const Case& c) {
        const auto whole = lists(c.cut, 0);
        const auto kept = lists(c.cut, c.kept);
        size_t longer = 0;
        for (size_t at = 0; at < whole.size(); ++at) {
            const size_t n = std::min(whole[at].size(), size_t(c.kept));
            longer += whole[at].size() > size_t(c.kept) ? 1 : 0;
            const std::vector<std::pair<int32_t, float>> front(whole[at].begin(), whole[at].begin() + long(n));
            ASSERT_EQ(kept[at], front) << "cut " << c.cut << ", kept " << c.kept << ", subpixel " << at % 80 << ", "
                                       << at / 80;
        }
        EXPECT_GT(longer, size_t(500)) << "cut " << c.cut << ", kept " << c.kept; // the lists were cut short
    });
}

// Only sample centres count: a triangle that lies between two centres of every row it spans leaves no fragment,
// and one a little wider reaches the centre it covers.
TEST(VisibilityTiles, ATriangleBetweenSampleCentresLeavesNoFragment) {
    struct Case {
        const char* what;
        double right;
        int32_t fragments;
    } cases[] = {
        {"x from 0.1 to 0.4: screen X 5.1 to 5.4, short of the centre 5.5", 0.4, 0},
        {"x from 0.1 to 0.9: screen X 5.1 to 5.9, over the centres 5.5 of rows it spans", 0.9, 1},
    };
    for (const Case& c : cases) {
        SceneX scene;
        orthoCamera(scene);
        addFace(scene, "sliver", {{0.1, -4, -5}, {c.right, -4, -5}, {c.right, 4, -5}, {0.1, 4, -5}});
        DiagnosticsCapture quiet;
        VisibilityTiles vis(scene, settingsOf(10, 10, 1), nullptr);
        ASSERT_LE(vis.tileCount(), 1);
        VisibilityTile* tile = vis.tileCount() == 1 ? vis.getTile(0) : nullptr;
        int32_t withFragments = 0, columns = 0;
        for (int32_t x = 0; x < 10 && tile != nullptr; ++x) {
            bool column = false;
            for (int32_t y = 0; y < 10; ++y)
                if (tile->fragmentListAt(x, y) != nullptr) {
                    ++withFragments;
                    column = true;
                }
            columns += column ? 1 : 0;
        }
        if (c.fragments == 0) {
            EXPECT_EQ(withFragments, 0) << c.what;
        } else {
            EXPECT_GT(withFragments, 0) << c.what;
            EXPECT_EQ(columns, 1) << c.what;
        }
    }
}

} // namespace
} // namespace qx
