// first_build: the first mesh build of a text in a fresh process beside its rebuilds in the same process, with the
// heap the first build needs at its peak beside the mesh it leaves.
//
//   build-rel/first_build                  20, 80, 320 and 1,280 characters, each in a process of its own
//   build-rel/first_build 20 1280          the lengths given
//   build-rel/first_build --text "Hello"   one line of text of one's own (the side-by-side figures run it)
//   build-rel/first_build --one-text "Hello" [R]   that line in this process, R rebuilds (as --one below)
//   build-rel/first_build --warm MB        touches MB of fresh memory and exits, printing what it cost (see main)
//   build-rel/first_build --warm-each MB [20 1280 | --text "Hello"]   as above, that much touched before each child
//   build-rel/first_build --one 320 [R]    one length in this process (what each child runs), R rebuilds: with two
//                                          values of R under valgrind --tool=callgrind, the difference of the counts
//                                          over that of R gives a rebuild's instructions, the rest the first build's
//
// The text is the 20-character line of BM_TextMesh repeated on one line, in DejaVu Sans, 20 deep, with the library's
// "Round Edges, Small" bevel and complex mitres, built at best quality. The font is opened and the scene set up
// before the clock starts; the first build then lays the text out, flattens the glyphs and builds the mesh, as the
// first frame of a new title does. A rebuild lays the text out again and builds the same object again, as a change
// of the text does (the median of several), so that both do the same work.
//
// Memory is counted by this program's own operator new and delete (aligned or not) and by the large-block store's
// observer (scene/core/LargeBlock.h), which between them see every block the build asks for, each by its size:
// "peak" is the most the heap held above what it held before the build, "kept" what it still holds after it, "mesh"
// the bytes of the finished mesh's tables and index lists. "store" is what the large-block store keeps after the
// first build: the pages its blocks have used, handed out or free for the next build. Times are wall-clock; run on an
// idle core (taskset) for steady figures, and compare first builds only between runs made alike.
#include "scene/core/Diagnostics.h"
#include "scene/core/LargeBlock.h"
#include "scene/doc/DefaultScene.h"
#include "scene/doc/SceneX.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/profile/EdgeLibrary.h"
#include "scene/style/ObjectXStyle.h"
#include "shapes/ShapeClasses.h"
#include "shapes/object/ObjectX.h"
#include "shapes/text/ProfileT.h"

#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void* countedAlloc(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    int64_t now =
        liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
    return p;
}

void countLargeBlock(int64_t bytes) {
    const int64_t now = liveBytes.fetch_add(bytes) + bytes;
    int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
}

// Aligned blocks are counted by the size asked for, as a block the system maps for itself reaches past its end
// (address space never touched).
void* countedAlignedAlloc(size_t n, std::align_val_t alignment) {
    void* p = nullptr;
    if (posix_memalign(&p, std::max(static_cast<size_t>(alignment), sizeof(void*)), n == 0 ? 1 : n) != 0)
        throw std::bad_alloc();
    int64_t now = liveBytes.fetch_add(static_cast<int64_t>(n)) + static_cast<int64_t>(n);
    int64_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
    return p;
}

void countedAlignedFree(void* p, size_t n) {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<int64_t>(n));
    std::free(p);
}

void countedFree(void* p) {
    if (!p) return;
    liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

void* operator new(size_t n) {
    return countedAlloc(n);
}
void* operator new[](size_t n) {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    countedFree(p);
}
void* operator new(size_t n, std::align_val_t a) {
    return countedAlignedAlloc(n, a);
}
void* operator new[](size_t n, std::align_val_t a) {
    return countedAlignedAlloc(n, a);
}
// Aligned blocks without their size are not asked for by the build; counted by what the heap holds.
void operator delete(void* p, std::align_val_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, size_t n, std::align_val_t) noexcept {
    countedAlignedFree(p, n);
}
void operator delete[](void* p, size_t n, std::align_val_t) noexcept {
    countedAlignedFree(p, n);
}

namespace {

using namespace qx;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLine = "Quendrix Titles 2026";
constexpr const char* kBevel = "Round Edges, Small";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's processor time (user and system: the kernel's work on first-touched pages counts) and its page
// faults so far: on a shared machine the wall clock also counts the time others ran.
struct Usage {
    double cpu = 0;
    int64_t faults = 0;
};
Usage usage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Usage out;
    out.cpu = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
              static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    out.faults = u.ru_minflt + u.ru_majflt;
    return out;
}

// What fresh memory costs this process now, in seconds: a new mapping of the given size, advised for large pages as
// the large-block store advises its regions, written once every small page. A first build pays this for the pages it
// is the first to use and a rebuild does not; on a virtual machine whose host takes back the memory its guest has
// left free for a few seconds, the price of the same bytes varies several times over from one run to the next, and
// with it the first build.
double freshMemoryPrice(int64_t bytes) {
    constexpr size_t kLargePage = size_t(2) << 20;
    const size_t size = (static_cast<size_t>(std::max<int64_t>(bytes, 0)) + kLargePage - 1) & ~(kLargePage - 1);
    if (size == 0) return 0;
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return 0;
    char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapped) + kLargePage - 1) & ~(kLargePage - 1));
#ifdef MADV_HUGEPAGE
    (void)::madvise(start, size, MADV_HUGEPAGE);
#endif
    const auto clock = std::chrono::steady_clock::now();
    for (size_t at = 0; at < size; at += 4096) static_cast<volatile char*>(start)[at] = 1;
    const double price = seconds(clock);
    ::munmap(mapped, size + kLargePage);
    return price;
}

int64_t meshBytes(const PolyMesh& mesh) {
    int64_t n = static_cast<int64_t>(sizeof(Vector3)) *
                (static_cast<int64_t>(mesh.vertexCount()) + mesh.normalCount() + mesh.uvCount());
    n += static_cast<int64_t>(sizeof(PolyMesh::Polygon)) * mesh.polygonCount();
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        const PolyMesh::Polygon& p = mesh.polygon(i);
        n += static_cast<int64_t>(sizeof(int32_t)) * p.count() *
             (1 + (p.uvList() != nullptr ? 1 : 0) + (p.normalList() != nullptr ? 1 : 0));
    }
    return n;
}

// The distinct depths of the vertices (the faces and the rings of the bevel) and how far the solid reaches past its
// front face across the line's height, half on each side: the bevel's width in plan. Side by side with a peer's
// mesh, both show whether the two sweep the same rings with a bevel of the same size.
struct MeshShape {
    int32_t depths = 0;
    double bevelWidth = 0;
};
MeshShape meshShape(const PolyMesh& mesh) {
    MeshShape shape;
    std::vector<double> z;
    z.reserve(static_cast<size_t>(mesh.vertexCount()));
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) z.push_back(mesh.getVertex(i).z);
    if (z.empty()) return shape;
    std::sort(z.begin(), z.end());
    shape.depths = static_cast<int32_t>(std::unique(z.begin(), z.end()) - z.begin());
    double frontLo = 1e300, frontHi = -1e300, lo = 1e300, hi = -1e300;
    for (int32_t i = 0; i < mesh.vertexCount(); ++i) {
        const Vector3& v = mesh.getVertex(i);
        lo = std::min(lo, v.y);
        hi = std::max(hi, v.y);
        if (v.z == z.front()) {
            frontLo = std::min(frontLo, v.y);
            frontHi = std::max(frontHi, v.y);
        }
    }
    shape.bevelWidth = ((hi - lo) - (frontHi - frontLo)) / 2;
    return shape;
}

int runOne(const std::string& line, int32_t fixedRebuilds) {
    const auto characters = static_cast<int32_t>(line.size());
    setLargeBlockObserver(countLargeBlock);
    registerShapeClasses();
    if (edgeLibraryScene() == nullptr && loadEdgeLibrary() != 0) {
        std::fprintf(stderr, "first_build: no edge library\n");
        return 1;
    }
    SceneX scene;
    auto* text = new ProfileT(&scene, "text");
    const Usage beforeFont = usage();
    auto fontStart = std::chrono::steady_clock::now();
    const int32_t fontStatus = text->setFont(kFont, -1);
    const double fontTime = seconds(fontStart);
    const Usage afterFont = usage();
    if (fontStatus != 0) {
        std::fprintf(stderr, "first_build: DejaVu Sans is not installed\n");
        return 1;
    }
    text->setText(line.c_str());
    if (createLibraryProfile(&scene, findLibraryProfile(kBevel)) == nullptr) {
        std::fprintf(stderr, "first_build: no edge library\n");
        return 1;
    }
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setPerimProfile(kBevel);
    style->setDepth(20);
    style->setMitreMethod(1);
    auto* object = new ObjectX(&scene, "object");
    object->setFace("text");
    object->setStyle("style");

    DiagnosticsSilencer quiet;
    const int64_t before = liveBytes.load();
    peakBytes.store(before);
    const Usage atStart = usage();
    auto start = std::chrono::steady_clock::now();
    PolyMesh* mesh = object->getMesh(1, nullptr);
    const double first = seconds(start);
    const Usage atFirst = usage();
    const int64_t firstPeak = peakBytes.load() - before;
    const int64_t kept = liveBytes.load() - before;
    const int64_t store = largeBlockUse().kept;
    if (mesh == nullptr) {
        std::fprintf(stderr, "first_build: no mesh\n");
        return 1;
    }
    int64_t triangles = 0;
    for (int32_t i = 0; i < mesh->polygonCount(); ++i) triangles += mesh->polygon(i).count() - 2;
    const int64_t meshSize = meshBytes(*mesh);
    const MeshShape shape = meshShape(*mesh);

    // Enough rebuilds for a steady median without running a long text for minutes.
    const int32_t rebuilds =
        fixedRebuilds > 0 ? fixedRebuilds : std::clamp(static_cast<int32_t>(0.5 / std::max(first, 1e-4)), 3, 25);
    std::vector<double> times, cpuTimes;
    int64_t rebuildFaults = 0;
    const int64_t beforeRebuilds = liveBytes.load();
    peakBytes.store(beforeRebuilds);
    for (int32_t r = 0; r < rebuilds; ++r) {
        // The text is laid out again too, as a change of the text makes it.
        text->touch();
        object->setFlags(ObjectX::kRebuildForced);
        const Usage u0 = usage();
        start = std::chrono::steady_clock::now();
        mesh = object->getMesh(1, nullptr);
        times.push_back(seconds(start));
        const Usage u1 = usage();
        cpuTimes.push_back(u1.cpu - u0.cpu);
        rebuildFaults = std::max(rebuildFaults, u1.faults - u0.faults);
    }
    const int64_t rebuildPeak = peakBytes.load() - beforeRebuilds;
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double rebuild = times[times.size() / 2];
    const double rebuildCpu = cpuTimes[cpuTimes.size() / 2];
    const double firstCpu = atFirst.cpu - atStart.cpu;
    const double mb = 1.0 / (1 << 20);
    const double fresh = freshMemoryPrice(store);
    std::printf(
        "%7.2f %6lld %6d %9lld %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f %8lld %7lld %8.1f %8.1f %8.1f %6.4f %8.1f %8.1f "
        "%6d %7.3f %7.2f\n",
        fontTime * 1e3, static_cast<long long>(afterFont.faults - beforeFont.faults), characters,
        static_cast<long long>(triangles), first * 1e3, rebuild * 1e3, first / rebuild, firstCpu * 1e3,
        rebuildCpu * 1e3, firstCpu / std::max(rebuildCpu, 1e-6),
        static_cast<long long>(atFirst.faults - atStart.faults), static_cast<long long>(rebuildFaults), firstPeak * mb,
        kept * mb, meshSize * mb, static_cast<double>(firstPeak) / static_cast<double>(meshSize), rebuildPeak * mb,
        store * mb, shape.depths, shape.bevelWidth, fresh * 1e3);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Touches that many MB of fresh memory and gives it back: the pages the next process on this core asks for are
    // then ones the host has backed a moment ago (see freshMemoryPrice), for a run that wants the first build's figure
    // without the price a virtual machine's host adds to memory it has taken back.
    if (argc == 3 && std::strcmp(argv[1], "--warm") == 0) {
        std::printf("%.2f ms for %d MB of fresh memory\n", freshMemoryPrice(int64_t(std::atoi(argv[2])) << 20) * 1e3,
                    std::atoi(argv[2]));
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--one") == 0) {
        std::string line;
        for (int32_t i = 0; i < std::max(1, std::atoi(argv[2])); ++i) line += kLine[i % 20];
        return runOne(line, argc == 4 ? std::atoi(argv[3]) : 0);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--one-text") == 0)
        return runOne(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    // --warm-each MB, first: that much fresh memory touched and freed before each child starts (as --warm).
    int64_t warmEach = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--warm-each") == 0) {
        warmEach = int64_t(std::max(0, std::atoi(argv[2]))) << 20;
        argv += 2;
        argc -= 2;
    }
    // Each child is started with these two arguments.
    std::vector<std::pair<std::string, std::string>> runs;
    if (argc == 3 && std::strcmp(argv[1], "--text") == 0) {
        runs.emplace_back("--one-text", argv[2]);
    } else {
        for (int i = 1; i < argc; ++i) runs.emplace_back("--one", argv[i]);
        if (runs.empty())
            for (const char* n : {"20", "80", "320", "1280"}) runs.emplace_back("--one", n);
    }
    // The font's opening (wall clock, ms) and its page faults, before the clock of the first build starts; then
    // wall-clock first build and (median) rebuild in ms and their ratio; the processor time of each (getrusage, user
    // and system) and its ratio; the page faults of the first build and of the worst rebuild; the heap: the first
    // build's peak, what it keeps, the mesh, peak over mesh, a rebuild's peak and what the large-block store keeps,
    // in MB; the mesh's distinct vertex depths and its bevel's width in plan, in object units (the font's box is
    // 100 high); and what the store's pages would cost fresh at the end of the run, in ms (freshMemoryPrice).
    std::printf("%7s %6s %6s %9s %9s %9s %6s %9s %9s %6s %8s %7s %8s %8s %8s %6s %8s %8s %6s %7s %7s\n", "font", "ffault",
                "chars", "triangles", "first", "rebuild", "ratio", "firstCPU", "rebldCPU", "ratio", "faults", "rfaults",
                "peakMB", "keptMB", "meshMB", "p/mesh", "rpeakMB", "storeMB", "depths", "bevel", "freshMs");
    std::fflush(stdout);
    int failures = 0;
    // Characters, first build's wall-clock and processor time of each text, for the ratio of the longest to the
    // shortest.
    struct Firsts {
        int32_t characters;
        double wall, cpu;
    };
    std::vector<Firsts> firsts;
    for (const auto& [mode, value] : runs) {
        // Each text in a fresh process, so that its first build meets an empty heap and an unloaded font. Its line
        // comes back through a pipe and is passed on.
        if (warmEach > 0) static_cast<void>(freshMemoryPrice(warmEach));
        std::string self = "/proc/self/exe";
        char* args[] = {argv[0], const_cast<char*>(mode.c_str()), const_cast<char*>(value.c_str()), nullptr};
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) return 1;
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        close(out[0]);
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failures;
            continue;
        }
        double font = 0, wall = 0, rebuild = 0, ratio = 0, cpu = 0;
        long long faults = 0, triangles = 0;
        int characters = 0;
        if (std::sscanf(text.c_str(), "%lf %lld %d %lld %lf %lf %lf %lf", &font, &faults, &characters, &triangles,
                        &wall, &rebuild, &ratio, &cpu) == 8)
            firsts.push_back({characters, wall, cpu});
    }
    // Linear in the length, the longest text's first build would take its length over the shortest's times as long
    // as the shortest's (1,280 / 20: 64).
    if (firsts.size() >= 2) {
        auto byLength = [](const Firsts& a, const Firsts& b) { return a.characters < b.characters; };
        const Firsts shortest = *std::min_element(firsts.begin(), firsts.end(), byLength);
        const Firsts longest = *std::max_element(firsts.begin(), firsts.end(), byLength);
        std::printf(
            "first builds, %d over %d characters (%.0fx the length): %.1fx the time, %.1fx the processor time\n",
            longest.characters, shortest.characters,
            static_cast<double>(longest.characters) / std::max(shortest.characters, 1),
            longest.wall / std::max(shortest.wall, 1e-6), longest.cpu / std::max(shortest.cpu, 1e-6));
    }
    return failures == 0 ? 0 : 1;
}
