// OBJ import beside tinyobjloader and assimp: the same generated files of about 2.4 million triangles read by each,
// in interleaved rounds on one core, printing each reader's best and median times and the ratios of ours to theirs.
// Then each reader reads the file once in a new process, again in interleaved rounds: the wall time, the system time,
// the page faults and the peak resident memory of that process, and the ratios of ours to theirs in time and memory.
//
//   obj_import_sidebyside [rounds] [grid] [reader]   // 5 rounds of a 1096 x 1096 grid (2,402,432 triangles)
//
// A reader's name ("ours", "tinyobjloader", "assimp") as third argument runs that one only, for a profiler.
// "obj_import_sidebyside --once reader path" is the new process: it reads the file once and exits (0 when read).
//
// Two files: one with positions, texture vertices and normals ("f a/a/a ..."), one with positions only, for which
// the import computes the normals itself (the other readers leave them out). Our figure is the whole import as the
// model command runs it: file to objects with bounds, normals and tangents. The files are written to the temporary
// folder and removed at the end. Timings are wall-clock; run it on an idle machine.
#include "modelio/ObjModelFile.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/object/ObjectP.h"

#if defined(QX_HAVE_TINYOBJ)
#include <tiny_obj_loader.h>
#endif
#if defined(QX_HAVE_ASSIMP)
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The file text of an n x n grid of quadrilaterals cut into two triangles each, with a wave so no two normals agree.
bool writeGrid(const std::string& path, int32_t n, bool withUvAndNormals) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::vector<char> buffer(1 << 20);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    std::fprintf(f, "# a wavy grid of %d x %d quadrilaterals, two triangles each\ng grid\n", n, n);
    for (int32_t y = 0; y <= n; ++y)
        for (int32_t x = 0; x <= n; ++x)
            std::fprintf(f, "v %.6f %.6f %.6f\n", x * 0.01, y * 0.01, std::sin(x * 0.3) * std::cos(y * 0.2));
    if (withUvAndNormals) {
        for (int32_t y = 0; y <= n; ++y)
            for (int32_t x = 0; x <= n; ++x) std::fprintf(f, "vt %.6f %.6f\n", double(x) / n, double(y) / n);
        for (int32_t y = 0; y <= n; ++y)
            for (int32_t x = 0; x <= n; ++x) {
                const double dx = -0.3 * std::cos(x * 0.3) * std::cos(y * 0.2);
                const double dy = 0.2 * std::sin(x * 0.3) * std::sin(y * 0.2);
                const double len = std::sqrt(dx * dx + dy * dy + 1);
                std::fprintf(f, "vn %.6f %.6f %.6f\n", dx / len, dy / len, 1 / len);
            }
    }
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const int32_t a = y * (n + 1) + x + 1, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (withUvAndNormals) {
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d);
            } else {
                std::fprintf(f, "f %d %d %d\n", a, b, c);
                std::fprintf(f, "f %d %d %d\n", a, c, d);
            }
        }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

struct Reader {
    const char* name;
    // Reads the file; the result's destruction is handed back so that it stays out of the time.
    std::function<bool(const std::string&, std::function<void()>&)> read;
    std::vector<double> seconds;
};

bool readOurs(const std::string& path, std::function<void()>& release) {
    auto scene = std::make_shared<qx::SceneX>();
    qx::PtrArrayOf<qx::ObjectP> created;
    qx::DiagnosticsCapture quiet;
    const bool ok = qx::read_obj(path.c_str(), scene->rootGroup(), created).ok() && created.count() == 1;
    release = [scene]() mutable { scene.reset(); };
    return ok;
}

#if defined(QX_HAVE_TINYOBJ)
bool readTinyobj(const std::string& path, std::function<void()>& release) {
    auto reader = std::make_shared<tinyobj::ObjReader>();
    const bool ok = reader->ParseFromFile(path) && !reader->GetShapes().empty();
    release = [reader]() mutable { reader.reset(); };
    return ok;
}
#endif

#if defined(QX_HAVE_ASSIMP)
bool readAssimp(const std::string& path, std::function<void()>& release) {
    auto importer = std::make_shared<Assimp::Importer>();
    const bool ok = importer->ReadFile(path, 0) != nullptr;
    release = [importer]() mutable { importer.reset(); };
    return ok;
}
#endif

// One read in a new process of this program: its wall time and what the system counted for it.
struct ProcessFigures {
    double seconds = 0, systemSeconds = 0, faults = 0, peakMegabytes = 0;
    bool ok = false;
};

ProcessFigures readInNewProcess(const char* self, const char* reader, const std::string& path) {
    ProcessFigures f;
    // The peak comes from the process itself: the system's count for a child starts from the parent's peak.
    int answer[2];
    if (pipe(answer) != 0) return f;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return f;
    if (child == 0) {
        dup2(answer[1], STDOUT_FILENO);
        execl(self, self, "--once", reader, path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(answer[1]);
    int status = 0;
    struct rusage use {};
    const pid_t waited = wait4(child, &status, 0, &use);
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    char text[64] = {};
    const ssize_t n = read(answer[0], text, sizeof text - 1);
    close(answer[0]);
    if (waited != child || n <= 0) return f;
    f.peakMegabytes = std::atof(text) / 1024.0;
    f.systemSeconds = static_cast<double>(use.ru_stime.tv_sec) + use.ru_stime.tv_usec * 1e-6;
    f.faults = static_cast<double>(use.ru_minflt + use.ru_majflt);
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double best(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--once") {
        const std::string name = argv[2];
        std::function<void()> release;
        bool ok = false;
        if (name == "ours") ok = readOurs(argv[3], release);
#if defined(QX_HAVE_TINYOBJ)
        if (name == "tinyobjloader") ok = readTinyobj(argv[3], release);
#endif
#if defined(QX_HAVE_ASSIMP)
        if (name == "assimp") ok = readAssimp(argv[3], release);
#endif
        // The highest resident size of this process, in kilobytes, for the parent.
        long long peak = 0;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status) != nullptr)
                if (std::sscanf(line, "VmHWM: %lld", &peak) == 1) break;
            std::fclose(status);
        }
        std::printf("%lld\n", peak);
        return ok ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int32_t grid = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1096;
    const std::string only = argc > 3 ? argv[3] : "";
    // One core for every reader, so none gains from another's cache or from moving between cores.
    const int cpu = sched_getcpu();
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        (void)sched_setaffinity(0, sizeof set, &set);
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    const std::string stem = folder + "/qx-objimport-" + std::to_string(getpid());
    struct File {
        const char* label;
        std::string path;
        bool full;
    } files[] = {{"v/vt/vn", stem + "-full.obj", true}, {"positions only", stem + "-positions.obj", false}};
    std::printf("%d x %d grid: %lld triangles, %d rounds, pinned to core %d\n", grid, grid, 2LL * grid * grid, rounds,
                cpu);
    int status = 0;
    for (File& file : files) {
        if (!writeGrid(file.path, grid, file.full)) {
            std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
            status = 1;
            continue;
        }
        std::vector<Reader> readers;
        readers.push_back({"ours", readOurs, {}});
#if defined(QX_HAVE_TINYOBJ)
        readers.push_back({"tinyobjloader", readTinyobj, {}});
#endif
#if defined(QX_HAVE_ASSIMP)
        readers.push_back({"assimp", readAssimp, {}});
#endif
        if (!only.empty()) {
            readers.erase(
                std::remove_if(readers.begin(), readers.end(), [&](const Reader& r) { return r.name != only; }),
                readers.end());
            if (readers.empty()) {
                std::fprintf(stderr, "no reader named %s\n", only.c_str());
                return 1;
            }
        }
        for (int r = 0; r < rounds; ++r) {
            // Each round starts with a different reader, so none always follows the same one.
            for (size_t k = 0; k < readers.size(); ++k) {
                Reader& reader = readers[(k + static_cast<size_t>(r)) % readers.size()];
                std::function<void()> release;
                const auto start = Clock::now();
                const bool ok = reader.read(file.path, release);
                const auto stop = Clock::now();
                if (release) release();
                if (!ok) {
                    std::fprintf(stderr, "%s failed on %s\n", reader.name, file.path.c_str());
                    status = 1;
                }
                reader.seconds.push_back(std::chrono::duration<double>(stop - start).count());
            }
        }
        std::printf("\n%s (%s):\n", file.label, file.path.c_str());
        std::printf("  %-14s %10s %10s %12s %12s\n", "reader", "best s", "median s", "ours/this", "(best)");
        // The ratios are against the first reader, ours unless one other was asked for alone.
        const double oursMedian = median(readers[0].seconds), oursBest = best(readers[0].seconds);
        for (const Reader& reader : readers) {
            const double m = median(reader.seconds), b = best(reader.seconds);
            std::printf("  %-14s %10.3f %10.3f %11.2fx %11.2fx\n", reader.name, b, m, m > 0 ? oursMedian / m : 0.0,
                        b > 0 ? oursBest / b : 0.0);
        }
        // The same in new processes: the start-up of the program is in every figure alike.
        std::vector<std::vector<ProcessFigures>> fresh(readers.size());
        for (int r = 0; r < rounds; ++r) {
            for (size_t k = 0; k < readers.size(); ++k) {
                const size_t i = (k + static_cast<size_t>(r)) % readers.size();
                const ProcessFigures f = readInNewProcess("/proc/self/exe", readers[i].name, file.path);
                if (!f.ok) {
                    std::fprintf(stderr, "%s failed in a new process on %s\n", readers[i].name, file.path.c_str());
                    status = 1;
                }
                fresh[i].push_back(f);
            }
        }
        std::printf("  in a new process (medians):\n");
        std::printf("  %-14s %10s %10s %10s %10s %12s %12s\n", "reader", "wall s", "system s", "faults", "peak MB",
                    "time ours/", "memory ours/");
        auto medianOf = [](const std::vector<ProcessFigures>& runs, double ProcessFigures::*field) {
            std::vector<double> v;
            for (const ProcessFigures& f : runs) v.push_back(f.*field);
            return median(v);
        };
        const double oursWall = medianOf(fresh[0], &ProcessFigures::seconds);
        const double oursPeak = medianOf(fresh[0], &ProcessFigures::peakMegabytes);
        for (size_t i = 0; i < readers.size(); ++i) {
            const double wall = medianOf(fresh[i], &ProcessFigures::seconds);
            const double peak = medianOf(fresh[i], &ProcessFigures::peakMegabytes);
            std::printf("  %-14s %10.3f %10.3f %10.0f %10.1f %11.2fx %11.2fx\n", readers[i].name, wall,
                        medianOf(fresh[i], &ProcessFigures::systemSeconds), medianOf(fresh[i], &ProcessFigures::faults),
                        peak, wall > 0 ? oursWall / wall : 0.0, peak > 0 ? oursPeak / peak : 0.0);
        }
        std::remove(file.path.c_str());
    }
    return status;
}
