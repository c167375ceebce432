// A plain mutation driver for the fuzz targets, so they run under g++ and the sanitizers without libFuzzer.
//
//   fuzz_<name> [--runs N] [--seed S] [seed files...]
//
// Each seed file is fed as it is, then N inputs are made by mutating the seeds (byte flips, insertions, deletions,
// splices, interesting integers). The run is deterministic for one seed value, so a failure can be repeated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Targets with one-time start-up define it, as libFuzzer's targets do.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void mutate(std::vector<uint8_t>& b, std::mt19937& rng, const std::vector<std::vector<uint8_t>>& seeds) {
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 7) {
        case 0:
            if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1:
            if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng());
            break;
        case 2:
            b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<uint8_t>(rng()));
            break;
        case 3:
            if (!b.empty()) {
                size_t at = pick(b.size());
                size_t n = 1 + pick(std::min<size_t>(b.size() - at, 64));
                b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            }
            break;
        case 4: {
            static const uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
            uint32_t v = interesting[rng() % (sizeof interesting / sizeof interesting[0])];
            size_t width = 1u << (rng() % 3);
            if (b.size() >= width) {
                size_t at = pick(b.size() - width + 1);
                for (size_t k = 0; k < width; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * (width - 1 - k)));
            }
            break;
        }
        case 5:
            if (!seeds.empty()) {
                const auto& other = seeds[pick(seeds.size())];
                if (!other.empty()) {
                    size_t from = pick(other.size());
                    size_t n = 1 + pick(std::min<size_t>(other.size() - from, 256));
                    b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), other.begin() + static_cast<long>(from),
                             other.begin() + static_cast<long>(from + n));
                }
            }
            break;
        default:
            if (b.size() > 1) b.resize(pick(b.size()));
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) (void)LLVMFuzzerInitialize(&argc, &argv); // it may only add options
    long runs = 1000;
    unsigned seed = 1;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            seeds.push_back(readFile(argv[i]));
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
    std::mt19937 rng(seed);
    for (long r = 0; r < runs; ++r) {
        std::vector<uint8_t> input = seeds[rng() % seeds.size()];
        mutate(input, rng, seeds);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs survived\n", runs + static_cast<long>(seeds.size()));
    return 0;
}
