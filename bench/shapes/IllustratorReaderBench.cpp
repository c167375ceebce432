// Reading figures: a generated Illustrator file of thousands of glyph contours, from disk, as objects and as one
// layer.
#include "bench/shapes/ArtworkGenerator.h"
#include "shapes/illustrator/IllustratorReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Times parsing alone: the artwork is generated and written before the loop, and its size is taken
// once. The flag goes straight to the parser as its first argument, and the benchmark argument
// sets the number of contours asked for.
void readArtwork(benchmark::State& state, bool asLayers) {
    const std::string path = qx::bench::writeArtworkFile(static_cast<int32_t>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("cannot write the artwork file");
        return;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    size_t records = 0;
    for (auto _ : state) {
        // A fresh reader per iteration keeps profiles from an earlier parse out of the count.
        qx::IllustratorReader reader(nullptr);
        reader.setFile(path.c_str());
        if (!reader.parse(asLayers, nullptr, false, false)) {
            state.SkipWithError("the artwork was not read");
            // Leaves the loop rather than the function, so the file is still removed below.
            break;
        }
        records = reader.profiles().size();
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ec ? 0 : bytes));
    state.counters["records"] = static_cast<double>(records);
    state.counters["fileKB"] = ec ? 0.0 : static_cast<double>(bytes) / 1024.0;
    // Must come after the figures above, because it overwrites the error code that tells them
    // whether the size is valid.
    std::filesystem::remove(path, ec);
}

void BM_ReadArtworkObjects(benchmark::State& state) {
    readArtwork(state, false);
}
BENCHMARK(BM_ReadArtworkObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadArtworkLayer(benchmark::State& state) {
    readArtwork(state, true);
}
BENCHMARK(BM_ReadArtworkLayer)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
