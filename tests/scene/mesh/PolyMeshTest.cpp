#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolygonBuilder.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {
namespace {

// Every polygon of b has the record and the lists of a's polygon at the same index.
void expectSamePolygons(const PolyMesh& a, const PolyMesh& b) {
    for (int32_t i = 0; i < a.polygonCount(); ++i) {
        const PolyMesh::Polygon &x = a.polygon(i), &y = b.polygon(i);
        ASSERT_EQ(y.count(), x.count()) << i;
        EXPECT_EQ(y.kind(), x.kind()) << i;
        EXPECT_EQ(y.section, x.section) << i;
        EXPECT_TRUE(std::equal(x.vertexList(), x.vertexList() + x.count(), y.vertexList())) << i;
        ASSERT_EQ(y.uvList() == nullptr, x.uvList() == nullptr) << i;
        if (x.uvList() != nullptr) {
            EXPECT_TRUE(std::equal(x.uvList(), x.uvList() + x.count(), y.uvList())) << i;
            EXPECT_TRUE(std::equal(x.normalList(), x.normalList() + x.count(), y.normalList())) << i;
        }
    }
}

constexpr double kDeg = 0.01745329278;

struct PolygonView {
    int32_t kind, section, nV, nUV, nN;
    std::vector<int32_t> v, uv, n;
};

PolygonView view(const MeshSink& sink, int32_t i) {
    PolygonView p;
    p.v.resize(64);
    p.uv.resize(64);
    p.n.resize(64);
    sink.getPolygon(i, &p.kind, &p.section, &p.nV, p.v.data(), &p.nUV, p.uv.data(), &p.nN, p.n.data());
    p.v.resize(static_cast<size_t>(p.nV));
    p.uv.resize(static_cast<size_t>(p.nUV));
    p.n.resize(static_cast<size_t>(p.nN));
    return p;
}

TEST(PolyMesh, ListsAreKeptOnlyWhenAsLongAsTheVertexList) {
    struct Case {
        int32_t nV, nUV, nN;
        int32_t expectUV, expectN;
    } cases[] = {{4, 4, 0, 4, 0}, {4, 3, 4, 0, 4}, {3, 3, 3, 3, 3}, {0, 0, 0, 0, 0}, {2, 5, 1, 0, 0}};
    const int32_t idx[] = {0, 1, 2, 3, 4};
    for (const Case& c : cases) {
        PolyMesh mesh;
        int32_t i = mesh.addPolygon(kPolygonFace, 2, c.nV, idx, c.nUV, idx, c.nN, idx);
        PolygonView p = view(mesh, i);
        EXPECT_EQ(p.kind, 0);
        EXPECT_EQ(p.section, 2);
        EXPECT_EQ(p.nV, c.nV);
        EXPECT_EQ(p.nUV, c.expectUV) << c.nV << "/" << c.nUV;
        EXPECT_EQ(p.nN, c.expectN) << c.nV << "/" << c.nN;
        EXPECT_EQ(mesh.polygon(i).uvList() == nullptr, c.expectUV == 0 || c.nV == 0);
    }
}

TEST(PolyMesh, DefaultSinkReportsNothing) {
    MeshSink sink;
    EXPECT_EQ(sink.addVertex(Vector3(1, 2, 3)), -1);
    EXPECT_EQ(sink.vertexCount() + sink.uvCount() + sink.normalCount() + sink.polygonCount(), 0);
    EXPECT_EQ(&sink.getVertex(7), &sink.getNormal(-3));
    EXPECT_EQ(sink.getUV(0), Vector3(0, 0, 0));
    PolygonView p = view(sink, 0);
    EXPECT_EQ(p.kind, -1);
    EXPECT_EQ(p.section, -1);
    EXPECT_EQ(p.nV + p.nUV + p.nN, 0);

    MeshSink2D sink2;
    EXPECT_EQ(sink2.addPolygon(0, 0, 0, nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(sink2.getVertex(5), Point2(0, 0));
}

TEST(IndexPool, BlocksAreCutInOrderAndNeverOverrun) {
    PolyMesh mesh;
    EXPECT_EQ(mesh.pool().blockSize(), 2048);
    EXPECT_EQ(mesh.pool().next(), nullptr); // a fresh pool answers an empty request with null
    std::vector<int32_t> list(2000, 0);
    mesh.addPolygon(kPolygonLine, -1, 2000, list.data(), 0, nullptr, 0, nullptr);
    EXPECT_EQ(mesh.pool().blockCount(), 1);
    EXPECT_EQ(mesh.pool().remaining(), 48);
    // 49 entries do not fit the 48 left: a new block, the old tail abandoned.
    mesh.addPolygon(kPolygonLine, -1, 49, list.data(), 0, nullptr, 0, nullptr);
    EXPECT_EQ(mesh.pool().blockCount(), 2);
    EXPECT_EQ(mesh.pool().remaining(), 2048 - 49);
    mesh.clear();
    EXPECT_EQ(mesh.pool().blockSize(), 1024);
    EXPECT_EQ(mesh.pool().blockCount(), 0);
}

TEST(IndexPool, ALargeMeshsListsGoIntoFewGrowingBlocksAndStayWhole) {
    // Three million entries in lists of 3 to 9: in blocks of 2,048 entries they took some 1,500 blocks.
    PolyMesh mesh;
    auto fill = [&mesh] {
        std::vector<int32_t> list(9);
        int64_t entries = 0;
        for (int32_t i = 0; entries < 3'000'000; ++i) {
            const int32_t n = 3 + i % 7;
            for (int32_t k = 0; k < n; ++k) list[static_cast<size_t>(k)] = i + k;
            mesh.addPolygon(kPolygonLine, -1, n, list.data(), 0, nullptr, 0, nullptr);
            entries += n;
        }
    };
    auto expectWhole = [&mesh] {
        for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
            const PolyMesh::Polygon& p = mesh.polygon(i);
            ASSERT_EQ(p.count(), 3 + i % 7) << i;
            for (int32_t k = 0; k < p.count(); ++k) ASSERT_EQ(p.vertexList()[k], i + k) << i;
        }
    };
    fill();
    EXPECT_LT(mesh.pool().blockCount(), 64);
    expectWhole();
    // Filled again after a clear (smaller first blocks), the kept blocks are cut as fresh ones would be.
    mesh.clear();
    fill();
    EXPECT_LT(mesh.pool().blockCount(), 64);
    expectWhole();
}

TEST(IndexPool, ExpectedListsGoIntoBlocksSizedForThemAndAnyCountStaysWhole) {
    // Quads with three lists each, as the side faces add them, after an expectation of their entries: an exact one,
    // an upper bound, one far too low (the pool goes on growing by its own rule) and one of a single list.
    constexpr int32_t kQuads = 400'000; // 4.8 million entries
    struct Case {
        int64_t expected;
        int32_t mostBlocks;
    };
    // Expected: the start triangle's block, large ones while more than two are expected, then halving ones down to
    // the pool's block size (about twenty in all); without an expectation the pool grows from small blocks (some
    // sixty).
    const Case cases[] = {{12LL * kQuads, 24}, {14LL * kQuads, 24}, {1000, 64}, {12, 64}};
    for (const Case& c : cases) {
        PolyMesh mesh;
        const int32_t start[3] = {7, 7, 7};
        mesh.addPolygon(kPolygonFace, 0, 3, start, 3, start, 3, start);
        mesh.expectIndexEntries(c.expected);
        for (int32_t i = 0; i < kQuads; ++i) {
            const int32_t v[4] = {i, i + 1, i + 2, i + 3}, t[4] = {-i, -i - 1, -i - 2, -i - 3};
            mesh.addPolygon(kPolygonFace, 0, 4, v, 4, t, 4, v);
        }
        EXPECT_LE(mesh.pool().blockCount(), c.mostBlocks) << c.expected;
        for (int32_t i = 0; i < kQuads; ++i) {
            const PolyMesh::Polygon& p = mesh.polygon(i + 1);
            for (int32_t k = 0; k < 4; ++k) {
                ASSERT_EQ(p.vertexList()[k], i + k) << c.expected << " " << i;
                ASSERT_EQ(p.uvList()[k], -i - k) << c.expected << " " << i;
                ASSERT_EQ(p.normalList()[k], i + k) << c.expected << " " << i;
            }
        }
        EXPECT_EQ(mesh.polygon(0).vertexList()[2], 7);
        // What an upper bound leaves unused is at most its excess (and a block of the pool's own size).
        if (c.expected >= 12LL * kQuads) {
            EXPECT_LE(mesh.pool().remaining(), c.expected - 12LL * kQuads + mesh.pool().blockSize()) << c.expected;
        }
    }
}

TEST(IndexPool, ACleanedMeshCutsItsKeptBlocksAsFreshOnes) {
    // A mesh filled, cleared and filled again (kept blocks, some too small for the longer lists that come second)
    // beside a mesh filled once after a clear of its own: block counts, room left and lists agree at every step.
    std::vector<int32_t> list(5000);
    for (size_t k = 0; k < list.size(); ++k) list[k] = static_cast<int32_t>(k);
    const int32_t first[] = {300, 2000, 40, 700, 1000, 1000, 5, 1500};
    const int32_t second[] = {1000, 30, 1020, 3000, 4, 4, 4, 1100, 999, 4000, 12, 600};
    PolyMesh again, fresh;
    for (int32_t n : first) again.addPolygon(kPolygonLine, 0, n, list.data(), 0, nullptr, 0, nullptr);
    again.clear();
    fresh.clear();
    EXPECT_EQ(again.pool().blockCount(), 0);
    EXPECT_EQ(again.pool().remaining(), 0);
    for (int32_t n : second) {
        SCOPED_TRACE(n);
        const int32_t i = again.addPolygon(kPolygonLine, 0, n, list.data() + n % 7, 0, nullptr, 0, nullptr);
        fresh.addPolygon(kPolygonLine, 0, n, list.data() + n % 7, 0, nullptr, 0, nullptr);
        EXPECT_EQ(again.pool().blockCount(), fresh.pool().blockCount());
        EXPECT_EQ(again.pool().remaining(), fresh.pool().remaining());
        ASSERT_EQ(again.polygon(i).count(), n);
        EXPECT_TRUE(std::equal(list.begin() + n % 7, list.begin() + n % 7 + n, again.polygon(i).vertexList()));
    }
    // Nothing written later disturbed an earlier list.
    for (int32_t i = 0; i < again.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = again.polygon(i);
        EXPECT_TRUE(std::equal(p.vertexList(), p.vertexList() + p.count(), list.begin() + p.count() % 7)) << i;
    }
}

TEST(IndexPool, APolygonsListsAreOnePieceInTheBlockTheyAllFit) {
    std::vector<int32_t> line(2048, 0), v(20), uv(20), n(20);
    for (int32_t k = 0; k < 20; ++k) {
        v[static_cast<size_t>(k)] = k;
        uv[static_cast<size_t>(k)] = 100 + k;
        n[static_cast<size_t>(k)] = 200 + k;
    }
    struct Want {
        int32_t before; // entries taken from the first block's 2048 beforehand
        bool uvs, normals;
        int32_t blocks, remaining;
    };
    const Want wants[] = {
        {1900, true, true, 1, 148 - 60},  // all three fit the block
        {2000, true, true, 2, 2048 - 60}, // two would fit the 48 left, but the piece goes whole into a new block
        {2040, true, true, 2, 2048 - 60}, // none fits the 8 left
        {2000, true, false, 1, 48 - 40},  // a piece of two lists fits the 48 left
        {2000, false, true, 1, 48 - 40},  // the normals follow the vertices directly
        {2010, false, false, 1, 38 - 20}, // a vertex list alone
        {2030, false, true, 2, 2048 - 40},
    };
    qx::test::eachCase(wants, [&](const Want& w) {
        PolyMesh mesh;
        mesh.addPolygon(kPolygonLine, -1, w.before, line.data(), 0, nullptr, 0, nullptr);
        const int32_t i =
            mesh.addPolygon(kPolygonFace, 3, 20, v.data(), w.uvs ? 20 : 0, uv.data(), w.normals ? 20 : 0, n.data());
        EXPECT_EQ(mesh.pool().blockCount(), w.blocks);
        EXPECT_EQ(mesh.pool().remaining(), w.remaining);
        const PolyMesh::Polygon& p = mesh.polygon(i);
        EXPECT_EQ(p.kind(), kPolygonFace);
        EXPECT_EQ(p.section, 3);
        EXPECT_EQ(p.count(), 20);
        EXPECT_EQ(p.listCount(), 1 + (w.uvs ? 1 : 0) + (w.normals ? 1 : 0));
        // One piece: each list follows the one before it.
        EXPECT_EQ(p.uvList(), w.uvs ? p.vertexList() + 20 : nullptr);
        EXPECT_EQ(p.normalList(), w.normals ? p.vertexList() + (w.uvs ? 40 : 20) : nullptr);
        const PolygonView got = view(mesh, i);
        EXPECT_EQ(got.v, v);
        EXPECT_EQ(got.uv, w.uvs ? uv : std::vector<int32_t>());
        EXPECT_EQ(got.n, w.normals ? n : std::vector<int32_t>());
    });
}

TEST(IndexPool, PolygonLongerThanABlockGetsItsOwn) {
    PolyMesh mesh;
    mesh.clear(); // block size 1024 from here on
    std::vector<int32_t> v(5000), uv(5000), n(5000);
    for (int32_t k = 0; k < 5000; ++k) {
        mesh.addVertex(Vector3(k, 0, 0));
        v[static_cast<size_t>(k)] = k;
        uv[static_cast<size_t>(k)] = 4999 - k;
        n[static_cast<size_t>(k)] = k % 7;
    }
    int32_t small[] = {0, 1, 2};
    mesh.addPolygon(kPolygonFace, 0, 3, small, 0, nullptr, 0, nullptr);
    int32_t big = mesh.addPolygon(kPolygonFace, 1, 5000, v.data(), 5000, uv.data(), 5000, n.data());
    mesh.addPolygon(kPolygonFace, 0, 3, small, 3, small, 3, small);
    int32_t kind, section, nV, nUV, nN;
    std::vector<int32_t> gv(5000), gu(5000), gn(5000);
    mesh.getPolygon(big, &kind, &section, &nV, gv.data(), &nUV, gu.data(), &nN, gn.data());
    EXPECT_EQ(nV, 5000);
    EXPECT_EQ(gv, v);
    EXPECT_EQ(gu, uv);
    EXPECT_EQ(gn, n);
    PolygonView after = view(mesh, 2);
    EXPECT_EQ(after.v, std::vector<int32_t>({0, 1, 2}));
    EXPECT_EQ(after.n, std::vector<int32_t>({0, 1, 2}));
}

TEST(IndexPool, ListsOfEveryShortLengthAreCopiedWhole) {
    PolyMesh mesh;
    const int32_t lists[][6] = {{7}, {7, 8}, {7, 8, 9}, {7, 8, 9, 10}, {7, 8, 9, 10, 11}, {7, 8, 9, 10, 11, 12}};
    const int32_t backwards[] = {12, 11, 10, 9, 8, 7};
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t* list = lists[n - 1];
        const int32_t i = mesh.addPolygon(kPolygonFace, n, n, list, n, backwards + 6 - n, n, list);
        const PolygonView p = view(mesh, i);
        SCOPED_TRACE(n);
        EXPECT_EQ(p.v, std::vector<int32_t>(list, list + n));
        EXPECT_EQ(p.uv, std::vector<int32_t>(backwards + 6 - n, backwards + 6));
        EXPECT_EQ(p.n, p.v);
    }
}

TEST(PolyMesh, ReservingRoomKeepsTheTablesAndNeverShrinksThem) {
    PolyMesh mesh;
    for (int32_t k = 0; k < 3; ++k) {
        mesh.addVertex(Vector3(k, 1, 2));
        mesh.addNormal(Vector3(0, 0, k));
        mesh.addUV(Vector3(k, k, 0));
    }
    const int32_t tri[] = {0, 1, 2};
    mesh.addPolygon(kPolygonFace, 4, 3, tri, 3, tri, 3, tri);
    // A first request grows the room, a smaller or negative one leaves everything as it was.
    for (int32_t more : {500, 10, 0, -7}) {
        mesh.reserveMore(more, more, more, more);
        SCOPED_TRACE(more);
        ASSERT_EQ(mesh.vertexCount(), 3);
        EXPECT_EQ(mesh.normalCount(), 3);
        EXPECT_EQ(mesh.uvCount(), 3);
        ASSERT_EQ(mesh.polygonCount(), 1);
        EXPECT_EQ(mesh.getVertex(2), Vector3(2, 1, 2));
        EXPECT_EQ(mesh.getNormal(1), Vector3(0, 0, 1));
        EXPECT_EQ(mesh.getUV(2), Vector3(2, 2, 0));
        EXPECT_EQ(view(mesh, 0).v, std::vector<int32_t>({0, 1, 2}));
        EXPECT_EQ(view(mesh, 0).section, 4);
    }
    for (int32_t k = 3; k < 600; ++k) mesh.addVertex(Vector3(k, 0, 0));
    EXPECT_EQ(mesh.getVertex(599), Vector3(599, 0, 0));
    EXPECT_EQ(mesh.getVertex(0), Vector3(0, 1, 2));
}

TEST(PolyMesh, RoomAppendedForWritingInPlaceFollowsTheEntriesAddedOneByOne) {
    // Runs of appends of each length, written in place, interleaved with single adds; the tables grow past their
    // first blocks on the way (100 entries a step), so every run also checks that earlier entries survive growth.
    PolyMesh mesh;
    std::vector<Vector3> want;
    double next = 0;
    for (int32_t n : {0, 1, 3, 0, 57, 2, 130, 1}) {
        SCOPED_TRACE(n);
        const int32_t before = mesh.vertexCount();
        Vector3* v = mesh.appendVertices(n);
        Vector3* nn = mesh.appendNormals(n);
        Vector3* uv = mesh.appendUVs(n);
        for (int32_t k = 0; k < n; ++k) {
            v[k] = Vector3(next, 1, 0);
            nn[k] = Vector3(next, 2, 0);
            uv[k] = Vector3(next, 3, 0);
            want.push_back(Vector3(next++, 0, 0));
        }
        ASSERT_EQ(mesh.vertexCount(), before + n);
        EXPECT_EQ(mesh.normalCount(), before + n);
        EXPECT_EQ(mesh.uvCount(), before + n);
        EXPECT_EQ(mesh.addVertex(Vector3(next, 1, 0)), before + n);
        EXPECT_EQ(mesh.addNormal(Vector3(next, 2, 0)), before + n);
        EXPECT_EQ(mesh.addUV(Vector3(next, 3, 0)), before + n);
        want.push_back(Vector3(next++, 0, 0));
    }
    ASSERT_EQ(mesh.vertexCount(), static_cast<int32_t>(want.size()));
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const double x = want[static_cast<size_t>(i)].x;
        EXPECT_EQ(mesh.getVertex(i), Vector3(x, 1, 0)) << i;
        EXPECT_EQ(mesh.getNormal(i), Vector3(x, 2, 0)) << i;
        EXPECT_EQ(mesh.getUV(i), Vector3(x, 3, 0)) << i;
    }
}

TEST(PolyMesh, PolygonsWrittenInPlaceLandWhereAddPolygonPutsThem) {
    // Quads written in place beside the same quads added the usual way, with long lines between them that leave the
    // pool's block 0 to 13 entries short of a quad's twelve, and the polygon table (20 records a step) filling up on
    // the way: where the in-place write refuses, addPolygon stores the quad, and both meshes stay alike throughout.
    PolyMesh usual, inPlace;
    // Long enough for the fullest block: the pool's fresh blocks grow with what it holds.
    std::vector<int32_t> line(1 << 16, 7);
    int32_t refusedForTable = 0, written = 0;
    for (int32_t round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        if (round % 4 == 3) {
            // Leave the block with (round % 13) entries short of twelve, or a full block when that cannot be done.
            const int32_t fill = usual.pool().remaining() - 12 + round % 13;
            if (fill > 0) {
                usual.addPolygon(kPolygonLine, -1, fill, line.data(), 0, nullptr, 0, nullptr);
                inPlace.addPolygon(kPolygonLine, -1, fill, line.data(), 0, nullptr, 0, nullptr);
            }
        }
        const int32_t v[4] = {round, round + 1, round + 2, round + 3}, t[4] = {-round, 1, 2, 3};
        usual.addPolygon(kPolygonFace, round % 5, 4, v, 4, t, 4, v);
        const bool roomy = inPlace.pool().remaining() >= 12;
        if (int32_t* at = inPlace.addPolygonInPlace(kPolygonFace, round % 5, 4)) {
            ++written;
            std::copy(v, v + 4, at);
            std::copy(t, t + 4, at + 4);
            std::copy(v, v + 4, at + 8);
        } else {
            if (roomy) ++refusedForTable;
            inPlace.addPolygon(kPolygonFace, round % 5, 4, v, 4, t, 4, v);
        }
        ASSERT_EQ(inPlace.polygonCount(), usual.polygonCount());
        EXPECT_EQ(inPlace.pool().blockCount(), usual.pool().blockCount());
        EXPECT_EQ(inPlace.pool().remaining(), usual.pool().remaining());
        const PolygonView a = view(usual, usual.polygonCount() - 1), b = view(inPlace, inPlace.polygonCount() - 1);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.section, a.section);
        EXPECT_EQ(b.v, a.v);
        EXPECT_EQ(b.uv, a.uv);
        EXPECT_EQ(b.n, a.n);
    }
    // Both refusals happened: with room in the block (so for a full polygon table), and with a block too short.
    EXPECT_GT(refusedForTable, 0);
    EXPECT_LT(written + refusedForTable, 60);
    // Nothing written later disturbed an earlier polygon (the long lines are read from the records: views hold 64).
    expectSamePolygons(usual, inPlace);
}

TEST(PolyMesh, APolygonRunLandsWhereAddPolygonPutsThem) {
    // Runs of triangles written in place, closed for a long line now and then and wherever the pool's block or the
    // polygon table runs out of room, beside the same polygons added one by one.
    PolyMesh usual, runs;
    std::vector<int32_t> line(2048, 3);
    int32_t opened = 0, filled = 0;
    PolyMesh::PolygonRun run = runs.openRun(3);
    for (int32_t k = 0; k < 700; ++k) {
        SCOPED_TRACE(k);
        if (k % 97 == 50) {
            const int32_t n = 100 + k;
            usual.addPolygon(kPolygonLine, 1, n, line.data(), 0, nullptr, 0, nullptr);
            runs.closeRun(run);
            runs.addPolygon(kPolygonLine, 1, n, line.data(), 0, nullptr, 0, nullptr);
            run = runs.openRun(3);
            ++opened;
        }
        const int32_t v[3] = {k, k + 1, k + 2}, t[3] = {k, 0, -k};
        usual.addPolygon(kPolygonFace, k % 3, 3, v, 3, t, 3, v);
        if (run.room == 0) {
            ++filled;
            runs.closeRun(run);
            runs.addPolygon(kPolygonFace, k % 3, 3, v, 3, t, 3, v);
            run = runs.openRun(3);
            continue;
        }
        int32_t* at = run.add(kPolygonFace, k % 3);
        std::copy(v, v + 3, at);
        std::copy(t, t + 3, at + 3);
        std::copy(v, v + 3, at + 6);
    }
    runs.closeRun(run);
    EXPECT_GT(opened, 5);
    EXPECT_GT(filled, 5);
    ASSERT_EQ(runs.polygonCount(), usual.polygonCount());
    EXPECT_EQ(runs.pool().blockCount(), usual.pool().blockCount());
    EXPECT_EQ(runs.pool().remaining(), usual.pool().remaining());
    expectSamePolygons(usual, runs);
}

TEST(PolyMesh, CopyFromKeepsEveryIndex) {
    PolyMesh src;
    for (int32_t k = 0; k < 5; ++k) {
        src.addVertex(Vector3(k, k * 2, 0));
        src.addNormal(Vector3(0, 0, k));
        src.addUV(Vector3(k, 0, 0));
    }
    int32_t a[] = {4, 2, 0}, b[] = {1, 3}, c[] = {1, 3, 2};
    src.addPolygon(kPolygonFace, 3, 3, a, 3, c, 3, a);
    src.addPolygon(kPolygonLine, -1, 2, b, 0, nullptr, 2, b);
    PolyMesh dst;
    dst.addVertex(Vector3(9, 9, 9));
    dst.copyFrom(src);
    ASSERT_EQ(dst.vertexCount(), 5);
    ASSERT_EQ(dst.polygonCount(), 2);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(dst.getVertex(k), src.getVertex(k));
        EXPECT_EQ(dst.getNormal(k), src.getNormal(k));
        EXPECT_EQ(dst.getUV(k), src.getUV(k));
    }
    for (int32_t i = 0; i < 2; ++i) {
        PolygonView s = view(src, i), d = view(dst, i);
        EXPECT_EQ(d.kind, s.kind);
        EXPECT_EQ(d.section, s.section);
        EXPECT_EQ(d.v, s.v);
        EXPECT_EQ(d.uv, s.uv);
        EXPECT_EQ(d.n, s.n);
    }
}

TEST(PolyMesh, DegeneracyComparesTheSquaredCrossProduct) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        double threshold;
        bool degenerate;
    } cases[] = {
        {"collinear triangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0.001, true},
        {"two corners", {{0, 0, 0}, {1, 0, 0}}, 0.001, true},
        {"no corners", {}, 0.001, true},
        {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.001, false},
        // Corner crosses of 0.02 * 1 = 0.02: squared 0.0004, under 0.001 although the length is not.
        {"thin sliver", {{0, 0, 0}, {1, 0, 0}, {0, 0.02, 0}}, 0.001, true},
        {"thin sliver, fine threshold", {{0, 0, 0}, {1, 0, 0}, {0, 0.02, 0}}, 1e-5, false},
        // Every corner's cross has squared length 0.25 exactly: only a corner above the threshold counts.
        {"corners exactly at the threshold", {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}}, 0.25, true},
        {"corners just above the threshold", {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}}, 0.2499, false},
    };
    for (const Case& c : cases) {
        PolyMesh mesh;
        std::vector<int32_t> idx;
        for (const Vector3& p : c.points) idx.push_back(mesh.addVertex(p));
        mesh.addPolygon(kPolygonFace, -1, static_cast<int32_t>(idx.size()), idx.data(), 0, nullptr, 0, nullptr);
        EXPECT_EQ(mesh.isPolygonDegenerate(0, c.threshold), c.degenerate) << c.what;
    }
}

// Two triangles hinged on the x axis; the second is turned by the given angle about it.
void addHinge(PolyMesh& mesh, double degrees) {
    double s = std::sin(degrees * kDeg), c = std::cos(degrees * kDeg);
    mesh.addVertex(Vector3(0, 0, 0));
    mesh.addVertex(Vector3(1, 0, 0));
    mesh.addVertex(Vector3(0, 1, 0));
    mesh.addVertex(Vector3(0, -c, s));
    int32_t a[] = {0, 1, 2}, b[] = {1, 0, 3};
    mesh.addPolygon(kPolygonFace, -1, 3, a, 0, nullptr, 0, nullptr);
    mesh.addPolygon(kPolygonFace, -1, 3, b, 0, nullptr, 0, nullptr);
}

TEST(PolyMesh, NormalsMergeWithinTheCreaseAngle) {
    for (double apart : {20.0, 40.0}) {
        PolyMesh mesh;
        addHinge(mesh, apart);
        EXPECT_EQ(mesh.computeNormals(30.0), 0);
        PolygonView a = view(mesh, 0), b = view(mesh, 1);
        ASSERT_EQ(a.nN, 3);
        ASSERT_EQ(b.nN, 3);
        if (apart == 20.0) {
            EXPECT_EQ(mesh.normalCount(), 4);
            EXPECT_EQ(a.n[0], b.n[1]); // vertex 0
            EXPECT_EQ(a.n[1], b.n[0]); // vertex 1
            double s = std::sin(apart * kDeg), c = std::cos(apart * kDeg);
            Vector3 expected = Vector3(0, s, 1 + c).normalized();
            const Vector3& got = mesh.getNormal(a.n[0]);
            EXPECT_NEAR(got.x, expected.x, 1e-12);
            EXPECT_NEAR(got.y, expected.y, 1e-12);
            EXPECT_NEAR(got.z, expected.z, 1e-12);
        } else {
            EXPECT_EQ(mesh.normalCount(), 6);
            EXPECT_NE(a.n[0], b.n[1]);
            EXPECT_EQ(mesh.getNormal(a.n[0]), Vector3(0, 0, 1));
        }
    }
}

TEST(PolyMesh, CoplanarFacesShareTheirNormalsEvenAtACreaseOfNothing) {
    // Two triangles of the unit square, both facing +z: their faces are exactly the crease limit apart.
    PolyMesh mesh;
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}) mesh.addVertex(p);
    int32_t a[] = {0, 1, 2}, b[] = {0, 2, 3};
    mesh.addPolygon(kPolygonFace, -1, 3, a, 0, nullptr, 0, nullptr);
    mesh.addPolygon(kPolygonFace, -1, 3, b, 0, nullptr, 0, nullptr);
    mesh.computeNormals(0.0);
    EXPECT_EQ(mesh.normalCount(), 4);
    EXPECT_EQ(view(mesh, 0).n[0], view(mesh, 1).n[0]);
    EXPECT_EQ(view(mesh, 0).n[2], view(mesh, 1).n[1]);
    EXPECT_EQ(mesh.getNormal(view(mesh, 0).n[0]), Vector3(0, 0, 1));
}

TEST(PolyMesh, NormalsCompareWithTheSeedFaceOnly) {
    // P, Q and R share vertex 0; Q is 20 degrees from P and R 20 from Q but 40 from P.
    PolyMesh mesh;
    mesh.addVertex(Vector3(0, 0, 0));
    for (double a : {0.0, 20.0, 40.0}) {
        int32_t i1 = mesh.addVertex(Vector3(1, 0, 0));
        int32_t i2 = mesh.addVertex(Vector3(0, std::cos(a * kDeg), -std::sin(a * kDeg)));
        int32_t tri[] = {0, i1, i2};
        mesh.addPolygon(kPolygonFace, -1, 3, tri, 0, nullptr, 0, nullptr);
    }
    mesh.computeNormals(30.0);
    int32_t p = view(mesh, 0).n[0], q = view(mesh, 1).n[0], r = view(mesh, 2).n[0];
    EXPECT_EQ(p, q);
    EXPECT_NE(q, r);
}

// The corner normals as the merge defines them, the plain way: all corners sorted stably by vertex and position, each
// unmerged corner a seed that takes the later corners of its vertex within the crease angle of its face.
struct ReferenceNormals {
    std::vector<std::vector<int32_t>> index; // per polygon, per corner
    std::vector<Vector3> normals;
};
ReferenceNormals referenceNormals(const PolyMesh& mesh, double creaseDegrees) {
    const double limit = std::cos(creaseDegrees * kDeg);
    struct Corner {
        int32_t vertex, polygon, position;
    };
    std::vector<Corner> corners;
    ReferenceNormals out;
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        out.index.emplace_back(static_cast<size_t>(std::max(p.count(), 0)), -1);
        for (int32_t k = 0; k < p.count(); ++k) corners.push_back({p.vertexList()[k], i, k});
    }
    std::stable_sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
        return a.vertex != b.vertex ? a.vertex < b.vertex : a.position < b.position;
    });
    std::vector<bool> done(corners.size(), false);
    for (size_t s = 0; s < corners.size(); ++s) {
        if (done[s]) continue;
        const Vector3 seed = mesh.polygonNormal(corners[s].polygon);
        Vector3 sum = seed;
        const int32_t n = static_cast<int32_t>(out.normals.size());
        out.index[static_cast<size_t>(corners[s].polygon)][static_cast<size_t>(corners[s].position)] = n;
        for (size_t r = s + 1; r < corners.size() && corners[r].vertex == corners[s].vertex; ++r) {
            const Vector3 face = mesh.polygonNormal(corners[r].polygon);
            if (done[r] || seed.dot(face) < limit) continue;
            sum += face;
            done[r] = true;
            out.index[static_cast<size_t>(corners[r].polygon)][static_cast<size_t>(corners[r].position)] = n;
        }
        out.normals.push_back(sum.normalized());
    }
    return out;
}

// A wavy fan of many triangles around one centre that stands at every corner position in turn (so that one vertex
// has far more corners than most), beside a strip of quads and a few larger polygons: the merged normals and which
// corner takes which are exactly the plain definition's.
TEST(PolyMesh, NormalsOfVerticesSharedByFewOrManyPolygonsFollowThePlainDefinition) {
    PolyMesh mesh;
    const int32_t centre = mesh.addVertex(Vector3(0, 0, 0));
    const int32_t rim = 90;
    for (int32_t k = 0; k < rim; ++k) {
        const double a = 2 * M_PI * k / rim;
        mesh.addVertex(Vector3(std::cos(a), std::sin(a), 0.4 * std::sin(5 * a)));
    }
    for (int32_t k = 0; k < rim; ++k) {
        const int32_t b = 1 + k, c = 1 + (k + 1) % rim;
        const int32_t turns[3][3] = {{centre, b, c}, {c, centre, b}, {b, c, centre}};
        mesh.addPolygon(kPolygonFace, -1, 3, turns[k % 3], 0, nullptr, 0, nullptr);
    }
    const int32_t strip = mesh.vertexCount();
    for (int32_t k = 0; k <= 40; ++k) {
        mesh.addVertex(Vector3(k, 3, std::sin(k * 0.7)));
        mesh.addVertex(Vector3(k, 4, std::cos(k * 0.9)));
    }
    for (int32_t k = 0; k < 40; ++k) {
        const int32_t a = strip + 2 * k;
        const int32_t quad[4] = {a, a + 2, a + 3, a + 1};
        mesh.addPolygon(kPolygonFace, -1, 4, quad, 0, nullptr, 0, nullptr);
    }
    std::vector<int32_t> ring;
    for (int32_t k = 0; k < 40; ++k) ring.push_back(1 + (k * 7) % rim);
    mesh.addPolygon(kPolygonFace, -1, 40, ring.data(), 0, nullptr, 0, nullptr);
    for (double crease : {10.0, 30.0, 89.0}) {
        PolyMesh copy;
        copy.copyFrom(mesh);
        const ReferenceNormals expected = referenceNormals(copy, crease);
        ASSERT_EQ(copy.computeNormals(crease), 0);
        ASSERT_EQ(copy.normalCount(), static_cast<int32_t>(expected.normals.size())) << crease;
        for (int32_t i = 0; i < copy.normalCount(); ++i)
            EXPECT_EQ(copy.getNormal(i), expected.normals[static_cast<size_t>(i)]) << crease << " normal " << i;
        for (int32_t i = 0; i < copy.polygonCount(); ++i) {
            const PolyMesh::Polygon& p = copy.polygon(i);
            ASSERT_NE(p.normalList(), nullptr);
            const std::vector<int32_t> got(p.normalList(), p.normalList() + p.count());
            EXPECT_EQ(got, expected.index[static_cast<size_t>(i)]) << crease << " polygon " << i;
        }
    }
}

TEST(PolyMesh, NormalsMadeForPolygonsWithoutThemKeepEveryOtherList) {
    // Polygons of every list shape, around blocks of every fill: making the normals stores each polygon's lists
    // again with room for its normal list, and nothing else of any polygon may change.
    struct Shape {
        int32_t count;
        bool uvs, normals;
    };
    const Shape shapes[] = {{3, false, false}, {4, true, false}, {3, true, true},  {5, false, true},
                            {0, false, false}, {0, true, true},  {60, true, false}};
    PolyMesh mesh;
    for (int32_t k = 0; k < 400; ++k) {
        mesh.addVertex(Vector3(k % 20, k / 20, (k * 7 % 5) * 0.3));
        mesh.addUV(Vector3(k, 0, 0));
        mesh.addNormal(Vector3(0, 0, 1));
    }
    std::vector<PolygonView> before;
    std::vector<int32_t> list(300);
    for (int32_t i = 0; i < 60; ++i) {
        const Shape& shape = shapes[i % 7];
        for (int32_t k = 0; k < shape.count; ++k) list[static_cast<size_t>(k)] = (i * 13 + k * 21) % 400;
        mesh.addPolygon(i % 3 == 0 ? kPolygonFace : kPolygonLine, i % 6 - 1, shape.count, list.data(),
                        shape.uvs ? shape.count : 0, list.data(), shape.normals ? shape.count : 0, list.data());
        before.push_back(view(mesh, i));
    }
    ASSERT_EQ(mesh.computeNormals(30.0), 0);
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolygonView got = view(mesh, i), was = before[static_cast<size_t>(i)];
        EXPECT_EQ(got.kind, was.kind) << i;
        EXPECT_EQ(got.section, was.section) << i;
        EXPECT_EQ(got.v, was.v) << i;
        EXPECT_EQ(got.uv, was.uv) << i;
        // Every polygon of corners has a normal list now, each entry a made normal; an empty one has none.
        ASSERT_EQ(got.nN, was.nV) << i;
        for (int32_t n : got.n) EXPECT_TRUE(n >= 0 && n < mesh.normalCount()) << i;
    }
    // A copy, cleared and filled again from the mesh, holds the same polygons.
    PolyMesh copy;
    copy.copyFrom(mesh);
    copy.clear();
    EXPECT_EQ(copy.polygonCount(), 0);
    copy.copyFrom(mesh);
    ASSERT_EQ(copy.polygonCount(), mesh.polygonCount());
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolygonView a = view(mesh, i), b = view(copy, i);
        EXPECT_EQ(b.kind, a.kind) << i;
        EXPECT_EQ(b.section, a.section) << i;
        EXPECT_EQ(b.v, a.v) << i;
        EXPECT_EQ(b.uv, a.uv) << i;
        EXPECT_EQ(b.n, a.n) << i;
    }
}

TEST(PolyMesh, APolygonTooLongForItsRecordIsRefused) {
    PolyMesh mesh;
    const int32_t one = 0;
    // The count is checked before any list is read.
    EXPECT_THROW(mesh.addPolygon(kPolygonFace, 0, PolyMesh::Polygon::kMaxCount + 1, &one, 0, nullptr, 0, nullptr),
                 std::bad_alloc);
    EXPECT_EQ(mesh.polygonCount(), 0);
}

TEST(PolyMesh, LinesHaveZeroNormalsSharedOnlyFromNinetyDegrees) {
    for (double crease : {30.0, 90.0}) {
        PolyMesh mesh;
        for (int32_t k = 0; k < 3; ++k) mesh.addVertex(Vector3(k, k * k, 0));
        int32_t a[] = {0, 1}, b[] = {1, 2};
        mesh.addPolygon(kPolygonLine, -1, 2, a, 0, nullptr, 0, nullptr);
        mesh.addPolygon(kPolygonLine, -1, 2, b, 0, nullptr, 0, nullptr);
        mesh.computeNormals(crease);
        EXPECT_EQ(mesh.normalCount(), crease >= 90 ? 3 : 4) << crease;
        for (int32_t k = 0; k < mesh.normalCount(); ++k) EXPECT_EQ(mesh.getNormal(k), Vector3(0, 0, 0));
    }
}

TEST(PolygonBuilder, EachStartingKindReachesTheSink) {
    PolyMesh mesh;
    struct Case {
        PolygonBuilder builder;
        int32_t kind;
    } cases[] = {{PolygonBuilder::initFaces(&mesh), kPolygonFace},
                 {PolygonBuilder::initLines(&mesh), kPolygonLine},
                 {PolygonBuilder::initPoints(&mesh), kPolygonPoint}};
    for (Case& c : cases) {
        c.builder.reset();
        c.builder.addVertexIndex(0);
        const int32_t i = c.builder.flush();
        EXPECT_EQ(view(mesh, i).kind, c.kind);
        EXPECT_EQ(view(mesh, i).section, -1);
    }
}

TEST(PolygonBuilder, FlushesTheCollectedListsWithoutEmptyingThem) {
    PolyMesh mesh;
    PolygonBuilder b = PolygonBuilder::initLines(&mesh);
    b.reset();
    b.setSection(4);
    for (int32_t k : {3, 1, 2}) b.addVertexIndex(k);
    for (int32_t k : {0, 0}) b.addUVIndex(k); // shorter than the vertex list: dropped by the mesh
    for (int32_t k : {5, 6, 7}) b.addNormalIndex(k);
    EXPECT_EQ(b.flush(), 0);
    EXPECT_EQ(b.flush(), 1);
    b.reset();
    EXPECT_EQ(b.section(), -1);
    EXPECT_EQ(b.kind(), kPolygonLine);
    PolygonView p = view(mesh, 1);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.section, 4);
    EXPECT_EQ(p.v, std::vector<int32_t>({3, 1, 2}));
    EXPECT_EQ(p.nUV, 0);
    EXPECT_EQ(p.n, std::vector<int32_t>({5, 6, 7}));
}

} // namespace
} // namespace qx
