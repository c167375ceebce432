// Name-table figures: acquiring and releasing member names, and appending to arrays.
#include "scene/core/Array.h"
#include "scene/core/Registry.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures two containers by item rate: a Registry made afresh in each iteration, which takes in a
// run of distinct names and then gives every entry back, and an Array grown one append at a time.
// The name strings are built before timing; making and dropping the containers is timed.
void BM_RegistryAcquireRelease(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) names.push_back("object" + std::to_string(i));
    for (auto _ : state) {
        qx::Registry r;
        std::vector<qx::Registry::Entry*> entries;
        entries.reserve(names.size());
        for (const std::string& n : names) entries.push_back(r.acquire(n.c_str(), nullptr));
        for (auto* e : entries) r.release(e);
    }
    // One item is an acquire together with its release.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegistryAcquireRelease)->Arg(100)->Arg(10000);

void BM_ArrayAppend(benchmark::State& state) {
    for (auto _ : state) {
        qx::Array<double> a(0, 10);
        for (int i = 0; i < state.range(0); ++i) a.append(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAppend)->Arg(1000)->Arg(1000000);

} // namespace
