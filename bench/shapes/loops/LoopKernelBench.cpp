// Loop kernel figures: overlap resolution, outline offsetting and convex pieces over real polygon sets (the earcut
// fixtures), a page of glyph outlines, and unions of many overlapping polygons.
#include "scene/core/Diagnostics.h"
#include "shapes/loops/ConvexPartition.h"
#include "shapes/loops/OutlineOffset.h"
#include "shapes/loops/OverlapResolution.h"
#include "shapes/loops/PolyShape2.h"
#include "tests/shapes/loops/RingFiles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qx::Array;
using qx::ConvexPartition;
using qx::Point2;
using qx::PolyShape2;
using qx::looptest::Rings;
using qx::looptest::shapeOf;
using qx::looptest::toArray;

// The part of the source path before the last "/bench/", so the data files are found whatever
// directory the benchmark runs from: /src/bench/shapes/loops/X.cpp gives /src. The path the
// compiler was given must hold "/bench/" with the root in front of it.
std::string repoRoot() {
    std::string file = __FILE__;
    return file.substr(0, file.rfind("/bench/"));
}

const std::vector<std::string> kEarcut = {
    "building", "dude",           "earcut",          "eberly-3", "hole-touching-outer", "issue35",
    "rain",     "self-tangent-4", "touching-holes6", "water3b",  "water-huge3"};

std::vector<Rings> earcutSet() {
    std::vector<Rings> set;
    for (const auto& n : kEarcut)
        set.push_back(qx::looptest::readJsonRings(repoRoot() + "/tests/data/earcut/" + n + ".json"));
    return set;
}

// Forty lines of the five glyph runs, 2,500 font units apart: a page of overlapping and accented outlines.
Rings glyphPage() {
    const char* files[] = {"dejavu-sans-bold-TY.txt", "liberation-serif-italic-f-paren.txt",
                           "liberation-serif-italic-paren-j.txt", "dejavu-sans-accented.txt",
                           "liberation-sans-accented.txt"};
    Rings page;
    // Eight rows, each setting the five runs side by side, which makes the forty runs of the page.
    for (int line = 0; line < 8; ++line) {
        double x = 0;
        for (const char* f : files) {
            Rings rings = qx::looptest::readLoopFile(repoRoot() + "/tests/shapes/loops/data/" + f);
            double width = 0;
            for (auto& r : rings) {
                for (Point2& p : r) {
                    // Measured before the point is moved, so width is the run's own right edge and
                    // not its place on the page. A run reaching 3000 that starts at x = 0 puts the
                    // next one at 3500.
                    width = std::max(width, p.x);
                    p = Point2(p.x + x, p.y - 2500.0 * line);
                }
                page.push_back(r);
            }
            x += width + 500;
        }
    }
    return page;
}

void prepare(PolyShape2& s) {
    s.weld(0.001);
    s.organizeLoops();
}

int64_t cutPieces(PolyShape2& s) {
    // The partition takes over the shape's contents, although s comes in by reference: callers
    // must not count on s afterwards. Both callers pass a shape built afresh in the same
    // iteration.
    ConvexPartition partition(std::move(s));
    Array<int32_t> out(0, 20);
    int64_t pieces = 0;
    while (partition.nextPiece(out, 256) == 1) ++pieces;
    // A negative result means the cutting did not go through to the end. The loops nextLoop hands
    // out are then counted as pieces, until it returns something other than 1 or an empty loop.
    if (partition.nextPiece(out, 256) < 0)
        while (partition.nextLoop(out, 256) == 1 && out.count() > 0) ++pieces;
    return pieces;
}

void BM_ResolveEarcutSet(benchmark::State& state) {
    // Read ahead of the timed loop, so that file reading and parsing stay out of the figure.
    std::vector<Rings> set = earcutSet();
    qx::DiagnosticsSilencer quiet;
    int64_t corners = 0;
    for (auto _ : state) {
        for (const Rings& rings : set) {
            // Built anew on every pass because resolving consumes the shape; building and
            // preparing it are therefore part of the time.
            PolyShape2 s = shapeOf(rings);
            prepare(s);
            s = resolveOverlaps(std::move(s));
            corners += s.recordCount();
        }
    }
    // The total runs over all iterations, and kAvgIterations divides it by their number, so the
    // counter reads as the figure for one pass over the set.
    state.counters["corners"] = benchmark::Counter(static_cast<double>(corners), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveEarcutSet)->Unit(benchmark::kMillisecond);

void BM_ConvexPiecesEarcutSet(benchmark::State& state) {
    std::vector<Rings> set = earcutSet();
    qx::DiagnosticsSilencer quiet;
    int64_t pieces = 0;
    for (auto _ : state) {
        for (const Rings& rings : set) {
            PolyShape2 s = shapeOf(rings);
            prepare(s);
            pieces += cutPieces(s);
        }
    }
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConvexPiecesEarcutSet)->Unit(benchmark::kMillisecond);

// The cap of a bevelled page of text: every loop offset inwards, the offsets resolved, the result cut into pieces.
void BM_GlyphPageOffsetResolveCut(benchmark::State& state) {
    Rings page = glyphPage();
    qx::DiagnosticsSilencer quiet;
    int64_t pieces = 0;
    qx::OutlineOffsetter offsetter;
    for (auto _ : state) {
        PolyShape2 s = shapeOf(page);
        prepare(s);
        PolyShape2 offset;
        Array<Point2> none(0, 10);
        // Offsets are taken of the oriented loops, as the edge sweep does.
        Rings oriented;
        {
            // The loops are pulled out of a copy, which leaves s as prepared. The live test is
            // made afresh at each index, after the extractions before it.
            PolyShape2 copy = s;
            Array<int32_t> run(0, 64);
            for (int32_t r = 0; r < copy.recordCount(); ++r) {
                if (!copy.isLive(r)) continue;
                copy.extractWholeLoopAt(r, run);
                std::vector<Point2> ring;
                for (int32_t v : run) ring.push_back(copy.vertex(v));
                // Fewer than three corners enclose no area, so such a loop is not offset.
                if (ring.size() >= 3) oriented.push_back(ring);
            }
        }
        Array<Point2> q(0, 64);
        for (const auto& ring : oriented) {
            // The distance is the benchmark's argument, -20 or 20, so both signs are timed.
            offsetter.offset(toArray(ring), static_cast<double>(state.range(0)), q);
            offset.addLoop(q, none);
        }
        // Resolved once with every offset loop in one shape, so overlaps between neighbouring
        // glyphs are dealt with as well as those within one.
        offset = resolveOverlaps(std::move(offset));
        pieces += cutPieces(offset);
    }
    // Fixed by the page and set once, hence no averaging over the iterations.
    state.counters["loops"] = static_cast<double>(page.size());
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlyphPageOffsetResolveCut)->Arg(-20)->Arg(20)->Unit(benchmark::kMillisecond);

// Unions of many overlapping 64-gons.
void BM_ResolveOverlappingPolygons(benchmark::State& state) {
    // A fixed seed gives the same polygons on every run with the same standard library, which
    // keeps the timings comparable.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 1000), rad(20, 80);
    Rings rings;
    for (int k = 0; k < state.range(0); ++k) {
        double cx = pos(rng), cy = pos(rng), r = rad(rng);
        std::vector<Point2> ring;
        for (int i = 0; i < 64; ++i) {
            // The corners run counter-clockwise from the rightmost one in steps of 5.625 degrees;
            // i stops at 63, so the first corner is not repeated at the end.
            double a = 2 * M_PI * i / 64;
            ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        rings.push_back(ring);
    }
    qx::DiagnosticsSilencer quiet;
    for (auto _ : state) {
        PolyShape2 s = shapeOf(rings);
        s = resolveOverlaps(std::move(s));
        // Nothing else reads the result, so this keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(s.recordCount());
    }
    // Items are input corners: 100 polygons make 6,400 per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(BM_ResolveOverlappingPolygons)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One long outline offset at a run of distances, as the rings of a round bevel are.
void BM_OffsetLongOutline(benchmark::State& state) {
    std::vector<Point2> ring;
    for (int i = 0; i < 4000; ++i) {
        double a = 2 * M_PI * i / 4000;
        // The radius swings between 440 and 560 in 37 waves, about 108 corners to each, so the
        // outline has both bulges and hollows.
        double r = 500 + 60 * std::sin(a * 37);
        ring.push_back({r * std::cos(a), r * std::sin(a)});
    }
    Array<Point2> P = toArray(ring), Q(0, 64);
    qx::DiagnosticsSilencer quiet;
    // Kept across the iterations, as the sweep keeps its engine across the rings of a face.
    qx::OutlineOffsetter offsetter;
    // Ten distances, 2 to 20, each taken from the original outline P and not from the ring before
    // it.
    for (auto _ : state)
        for (int k = 1; k <= 10; ++k) offsetter.offset(P, 2.0 * k, Q);
    state.SetItemsProcessed(state.iterations() * 10 * 4000);
}
BENCHMARK(BM_OffsetLongOutline)->Unit(benchmark::kMillisecond);

} // namespace
