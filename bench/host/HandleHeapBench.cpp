// The test host's side of flattening a large project: a handle of 50,000 bytes grown by its size so far until the
// text fits, written as it grows, cut to the text's size, and read back as project text, as quendrix-setup does
// when it opens a project and at each save. Bytes per second of text; the argument is the text's size in megabytes.
#include "testhost/HandleHeap.h"
#include "testhost/SetupCommand.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

void BM_HandleHeapFlattenedRecord(benchmark::State& state) {
    const uint64_t textSize = static_cast<uint64_t>(state.range(0)) << 20;
    std::string text;
    for (auto _ : state) {
        qxhost::HandleHeap heap;
        PF_Handle h = heap.newHandle(50000);
        uint64_t size = 50000, written = 8;
        while (written < textSize) {
            const uint64_t grown = size * 2;
            if (heap.resize(grown, &h) != PF_Err_NONE) return state.SkipWithError("no memory");
            auto* bytes = static_cast<char*>(heap.lock(h));
            const uint64_t upTo = grown < textSize ? grown : textSize;
            std::memset(bytes + written, 'v', upTo - written);
            heap.unlock(h);
            written = upTo;
            size = grown;
        }
        (void)heap.resize(textSize + 1, &h); // a shrink: the record keeps the text and a terminator
        auto* bytes = static_cast<char*>(heap.lock(h));
        std::memcpy(bytes, "FLAT", 4);
        const uint64_t recordSize = textSize + 1;
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(recordSize >> (8 * i));
        std::memcpy(bytes + textSize - 16, "**EndOfStream**\n", 16);
        heap.unlock(h);
        benchmark::DoNotOptimize(qxhost::projectTextOfRecord(heap.view(h), text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(textSize));
}
BENCHMARK(BM_HandleHeapFlattenedRecord)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace
