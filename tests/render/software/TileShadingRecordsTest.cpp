#include "render/software/TileShadingRecords.h"

#include "render/software/VisibilityTiles.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/member/MappedObject.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/GoldenScenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx {
namespace {

// The fields a tile reads of a record, and its mapping as far as its needs say it is there.
std::vector<double> fieldsOf(const FrameShading& r) {
    std::vector<double> out;
    for (const Vector3* list : {r.position, r.normal})
        for (int32_t c = 0; c < 3; ++c) out.insert(out.end(), {list[c].x, list[c].y, list[c].z});
    out.push_back(r.needs);
    const int32_t mapped = (r.needs & 2) != 0 ? 9 : (r.needs & 1) != 0 ? 3 : 0;
    out.push_back(r.mapping != nullptr ? mapped : -1);
    for (int32_t c = 0; c < mapped && r.mapping != nullptr; ++c)
        out.insert(out.end(), {r.mapping[c].x, r.mapping[c].y, r.mapping[c].z});
    return out;
}

// A bump-mapped model in one tile, more of its triangles shown than a chunk of records holds: a record is the same
// whichever order the tile asks for them, and one handed out stays as it was while hundreds more are made.
TEST(TileShadingRecords, RecordsBeyondOneChunkAreTheSameInAnyOrderAndStayPut) {
    DiagnosticsCapture quiet;
    std::unique_ptr<SceneX> scene = test::objModelScene(QX_TEST_DATA);
    ASSERT_NE(scene, nullptr);
    MaterialX* skin = scene->findMaterial("defaultMtl");
    ASSERT_NE(skin, nullptr);
    skin->setBumpMap("hopperMap");
    skin->setFieldBits(MaterialX::kBumpMap, true);
    ASSERT_EQ(skin->shadingNeeds() & 3, 3);
    RenderSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.aaGrid = 2;
    settings.maxTileArea = 1 << 20; // one tile
    VisibilityTiles vis(*scene, settings, nullptr);
    ASSERT_EQ(vis.tileCount(), 1);
    // Each triangle's material, in runs of 37 the bump-mapped one and a plain one by turns, and the runs of them the
    // records are given.
    MaterialX* plain = test::addMaterial(*scene, "plain", ColorRGBA(0.5f, 0.5f, 0.5f, 1), 0.0);
    std::vector<MaterialX*> materials;
    vis.forEachBinned([&](const TriangleRef&) { materials.push_back(materials.size() / 37 % 2 == 0 ? skin : plain); });
    std::vector<MaterialRun> runs;
    for (size_t k = 0; k < materials.size(); ++k)
        if (runs.empty() || runs.back().material != materials[k])
            runs.push_back(MaterialRun{static_cast<int32_t>(k), materials[k]});
    for (int32_t i = 0; i < scene->objectCount(); ++i) scene->object(i)->prepareShading(true);
    VisibilityTile* tile = vis.prepareTile(0);
    ASSERT_NE(tile, nullptr);
    const int32_t n = tile->triangleCount();
    ASSERT_GT(n, 2 * TileShadingRecords::kChunk + 10);

    TileShadingRecords forward;
    forward.begin(*tile, runs);
    const FrameShading& first = forward.record(0);
    const std::vector<double> firstFields = fieldsOf(first);
    std::vector<std::vector<double>> expected;
    for (int32_t k = 0; k < n; ++k) expected.push_back(fieldsOf(forward.record(k)));
    EXPECT_EQ(forward.madeCount(), n);
    EXPECT_TRUE(fieldsOf(first) == firstFields); // still there, still the same
    EXPECT_EQ(&forward.record(0), &first);       // asked again, not made again
    EXPECT_EQ(forward.madeCount(), n);
    int32_t textured = 0;
    for (int32_t k = 0; k < n; ++k) textured += forward.record(k).mapping != nullptr;
    EXPECT_GT(textured, TileShadingRecords::kChunk);
    EXPECT_LT(textured, n); // the plain runs have none

    // Reused from the start, asked back to front and every other one.
    for (int32_t step : {-1, 2}) {
        forward.begin(*tile, runs);
        EXPECT_EQ(forward.madeCount(), 0);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = step < 0 ? n - 1 - i : (2 * i) % n + ((2 * i) / n) % 2;
            const std::vector<double> got = fieldsOf(forward.record(k));
            ASSERT_EQ(got.size(), expected[size_t(k)].size()) << k;
            EXPECT_TRUE(std::memcmp(got.data(), expected[size_t(k)].data(), got.size() * sizeof(double)) == 0)
                << "triangle " << k << ", step " << step;
            EXPECT_EQ(forward.record(k).material, materials[size_t(tile->triangle(k).screenIndex)]);
        }
    }
}

} // namespace
} // namespace qx
