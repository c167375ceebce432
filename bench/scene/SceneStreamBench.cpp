// Scene text stream figures: tokens per second out of files (4095-byte chunks) and host handles (in-place lines),
// and writing a large text into a handle that grows in the sequence data's fixed 49,992-byte steps.
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "scene/io/HandleSceneStream.h"

#include "tests/scene/io/FakeHostHandles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Mesh-block-like text: the bulk of real scene text is lines of numbers.
std::string numberLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "  v " + std::to_string(i * 0.125) + " -1.500000 " + std::to_string(i) + "\n\n";
    return text;
}

int64_t countTokens(qx::SceneStream& s) {
    char token[256];
    int64_t n = 0;
    while (s.readToken(token, sizeof token) == 0) ++n;
    return n;
}

void BM_FileTokens(benchmark::State& state) {
    const std::string text = numberLines(static_cast<int>(state.range(0)));
    char path[] = "/tmp/qx-bench-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0) return state.SkipWithError("no temporary file");
    ::close(fd);
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        qx::DiskFile file(path);
        (void)file.openRead(); // timed, not checked
        qx::FileSceneStream s(nullptr);
        (void)s.setInput(&file); // a benchmark: the file was opened just before
        benchmark::DoNotOptimize(countTokens(s));
    }
    std::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FileTokens)->Arg(100000);

void BM_HandleTokens(benchmark::State& state) {
    const std::string text = numberLines(static_cast<int>(state.range(0)));
    qx::test::FakeHostHandles host;
    qx::HostHandle h = host.make(text);
    for (auto _ : state) {
        qx::HandleSceneStream s(nullptr, host);
        (void)s.setInput(h, 0); // timed, not checked
        benchmark::DoNotOptimize(countTokens(s));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_HandleTokens)->Arg(100000);

void BM_HandleWriteGrowing(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    int64_t bytes = 0;
    for (auto _ : state) {
        qx::test::FakeHostHandles host;
        qx::HostHandle h = host.make(50000);
        qx::HandleSceneStream s(nullptr, host);
        (void)s.setOutput(h, 8); // timed, not checked
        for (int i = 0; i < lines; ++i) {
            s.setLine("v %d ", i);
            s.appendFixed(i * 0.125, 6);
            s.appendToLine("\n");
            s.writeLine();
        }
        s.finish();
        bytes = qx::test::FakeHostHandles::block(s.outputHandle()).bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_HandleWriteGrowing)->Arg(100000);

} // namespace
