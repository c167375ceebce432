// The software frame beside a peer renderer doing the same work, in one run: the text scene below ("Hello World
// Quendrix 3D" in DejaVu Sans, "Round Edges, Small", depth 24, a ground, grey materials, a directional light with a
// soft shadow from a 2048 map, a spot without one, 4 x 4 anti-aliasing), at 640 x 480 and 1920 x 1080 on one thread and
// on four; and ten frames of one run with only the camera moving beside ten single-frame runs (BM_TenFramesOneRun).
// BM_WriteTextProject writes the scene as a project file for the main command (bench/frames/command-speed): the
// header and bins of a template project round this scene, its anti-aliasing and shadow map set to the ones here, and
// with QX_BENCH_ANCHOR_MESH the peer's mesh of the text too.
//
//   QX_BENCH_PROJECT=/tmp/text.ktp QX_BENCH_PROJECT_TEMPLATE=examples/hello.ktp
//   bench_frames --benchmark_filter=BM_WriteTextProject                          # with the two settings above
//
// The peer is llvmpipe through a small OpenGL program (16 jittered passes, a 2048 shadow map, 4 x 4 PCF): build it and
// point the run at it, with its scene numbers; the mesh it draws is this scene's text, exported by the OBJ writer and
// cut into triangles here. Without QX_RENDER_ANCHOR the peer's figures are left out.
//
//   QX_RENDER_ANCHOR=/path/gl_bench QX_RENDER_ANCHOR_SCENE=/path/scene_flat.txt bench_frames
//
// Each figure is the median of QX_BENCH_REPS frames (3 unless set), the frame alone: the meshes are built before, as
// the peer's start-up and upload are apart from its frame. Counters: frame_s (ours), anchor_s, ratio (ours / peer),
// speedup (one thread's frame / this one).
#include "modelio/ObjModelFile.h"
#include "render/control/RenderControl.h"
#include "render/frontend/RenderView.h"
#include "render/software/FrameRender.h"
#include "render/software/ShadowMapImage.h"
#include "render/software/TileWorkers.h"
#include "scene/core/Diagnostics.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"
#include "tests/render/GoldenScenes.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qx::Vector3;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kText = "Hello World Quendrix 3D";

// The peer's frame: its mesh is one unit per font box with the front face at z = 0; its camera, lights and ground
// are given in that frame (the anchor's scene numbers). The same numbers place our camera, lights and ground.
struct AnchorFrame {
    Vector3 camera{-2.6, 1.8, 8.4}, target{-0.45, 0.1, -0.12};
    double hfov = 50.0;
    Vector3 toSun{-0.5, 1.0, 0.7};
    Vector3 spot{3.0, 2.5, 2.5}, spotTarget{2.0, 0.0, 0.0};
    double spotCone = 25.0, spotBlend = 0.2;
    double groundY = -0.0965, groundHalf = 50.0;
    // The peer's mesh box: ours is scaled and moved onto it.
    Vector3 boxMin{-3.62051842, -0.0960368669, -0.24};
    Vector3 boxMax{3.64357159, 0.468156685, 0.0};
};

struct Quiet : qx::DiagnosticsSink {
    void write(qx::DiagChannel, std::string_view) override {}
};

int32_t reps() {
    const char* text = std::getenv("QX_BENCH_REPS");
    const int32_t n = text != nullptr ? std::atoi(text) : 3;
    return std::clamp(n, 1, 50);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A hash of the frame's bytes, printed beside the figures: the same on any number of threads, and the same before
// and after a change that should not alter pictures.
uint64_t frameDigest(qx::ImageBuffer& frame) {
    uint64_t h = 1469598103934665603ull;
    std::vector<uint8_t> row(size_t(frame.width()) * 4);
    for (int32_t y = 0; y < frame.height(); ++y) {
        if (frame.readRowRGBA(y, row.data()) != 0) return 0;
        for (uint8_t b : row) h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// With QX_BENCH_PICTURES set to a folder, the first frame of each size (and the peer's) is written there as PPM, to
// see that both frame the same picture.
std::string picturePath(const char* who, int32_t width, int32_t height) {
    const char* folder = std::getenv("QX_BENCH_PICTURES");
    if (folder == nullptr || *folder == '\0') return {};
    return std::string(folder) + "/" + who + "-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm";
}

void writePicture(qx::ImageBuffer& frame, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6 " << frame.width() << ' ' << frame.height() << " 255\n";
    std::vector<uint8_t> row(size_t(frame.width()) * 4);
    for (int32_t y = frame.height() - 1; y >= 0; --y) { // row 0 is the bottom
        if (frame.readRowRGBA(y, row.data()) != 0) return;
        for (size_t x = 0; x < size_t(frame.width()); ++x) out.write(reinterpret_cast<const char*>(&row[4 * x]), 3);
    }
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The processor time of every thread of the process so far (user and system), in seconds: on a loaded machine it
// moves less than the wall clock, since time spent waiting for a core is not in it.
double processorSeconds() {
    rusage use{};
    (void)getrusage(RUSAGE_SELF, &use); // cannot fail for RUSAGE_SELF
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(use.ru_utime) + s(use.ru_stime);
}

// Wall and processor seconds of a stretch of work, added up piece by piece.
struct Stopwatch {
    double wall = 0, processor = 0;
    std::chrono::steady_clock::time_point wallStart;
    double processorStart = 0;
    void start() {
        processorStart = processorSeconds();
        wallStart = std::chrono::steady_clock::now();
    }
    void stop() {
        wall += seconds(wallStart);
        processor += processorSeconds() - processorStart;
    }
};

// The scene in our own units, with the map from ours to the peer's frame (p_peer = scale p + shift).
struct BenchScene {
    std::unique_ptr<qx::SceneX> scene;
    qx::ObjectX* text = nullptr;
    double scale = 1;
    Vector3 shift;
    Vector3 toOurs(const Vector3& p) const { return (p - shift).scaled(1.0 / scale); }
};

BenchScene buildScene() {
    BenchScene b;
    qx::registerShapeClasses();
    if (qx::edgeLibraryScene() == nullptr) (void)qx::loadEdgeLibrary();
    b.scene = std::make_unique<qx::SceneX>();
    qx::SceneX& s = *b.scene;
    qx::test::addMaterial(s, "grey", qx::ColorRGBA(0.6f, 0.6f, 0.6f, 1), 0.0)->setSpecular(32, 0.3);
    qx::test::addMaterial(s, "floor", qx::ColorRGBA(0.5f, 0.5f, 0.5f, 1), 0.0);
    auto* profile = new qx::ProfileT(&s, "text");
    if (profile->setFont(kFont, -1) != 0) return {};
    profile->setText(kText);
    const char* bevel = "Round Edges, Small";
    if (qx::createLibraryProfile(&s, qx::findLibraryProfile(bevel)) == nullptr) return {};
    auto* style = new qx::ObjectXStyle(&s, "style", qx::ObjectXStyle::kAllParts);
    style->setPerimProfile(bevel);
    style->setDepth(24);
    style->setMitreMethod(1);
    for (int32_t slot = 0; slot < 4; ++slot) style->setMaterial(slot, "grey");
    b.text = new qx::ObjectX(&s, "object");
    b.text->setFace("text");
    b.text->setStyle("style");
    if (b.text->getMesh(1, nullptr) == nullptr) return {};

    const AnchorFrame a;
    const qx::Box3 box = b.text->worldBoundsAt(1);
    b.scale = (a.boxMax.x - a.boxMin.x) / (box.x.max - box.x.min);
    b.shift =
        Vector3(a.boxMin.x - b.scale * box.x.min, a.boxMin.y - b.scale * box.y.min, a.boxMax.z - b.scale * box.z.max);

    qx::CameraX* camera = qx::test::addCamera(s);
    camera->setMode(qx::CameraBase::kLookAt);
    camera->setEye(b.toOurs(a.camera));
    camera->setTarget(b.toOurs(a.target));
    (void)camera->setFieldOfView(a.hfov);
    const double gy = (a.groundY - b.shift.y) / b.scale, gh = a.groundHalf / b.scale;
    const Vector3 c = b.toOurs(Vector3(0, 0, 0));
    qx::ObjectP* ground = qx::test::addFace(
        s, "ground",
        {{c.x - gh, gy, c.z + gh}, {c.x + gh, gy, c.z + gh}, {c.x + gh, gy, c.z - gh}, {c.x - gh, gy, c.z - gh}});
    ground->setMaterial(0, "floor");

    qx::test::addLight(s, "ambient", qx::LightX::kAmbient, Vector3(0, 0, 0), Vector3(0, 0, -1), 0.08f, false);
    const Vector3 centre = b.toOurs(Vector3(0, 0.2, -0.12));
    qx::LightX* sun =
        qx::test::addLight(s, "sun", qx::LightX::kDirectional, centre + a.toSun.scaled(1000.0), centre, 0.8f, true);
    // 5 x 5 map pixels a look-up: no fewer than the peer's 16 taps.
    sun->setShadowSoftness(3);
    qx::LightX* spot =
        qx::test::addLight(s, "spot", qx::LightX::kSpot, b.toOurs(a.spot), b.toOurs(a.spotTarget), 1.0f, false);
    spot->setAngles(a.spotCone * (1.0 - a.spotBlend), a.spotCone);
    for (int32_t i = 0; i < s.objectCount(); ++i) (void)s.object(i)->getMesh(1, nullptr);
    return b;
}

BenchScene& sharedScene() {
    static Quiet quiet;
    qx::setDiagnosticsSink(&quiet);
    static BenchScene b = buildScene();
    return b;
}

qx::RenderSettings frameSettings(int32_t width, int32_t height) {
    qx::RenderView view;
    view.setAntiAliasLevel(10); // 4 x 4, no blur
    qx::RenderSettings s = view.settings;
    s.width = width;
    s.height = height;
    s.shadowMapSize = 2048;
    s.setFlags(qx::RenderSettings::kRenderShadows, true);
    return s;
}

// The text's mesh as the peer reads it: positions only, every face cut into a fan of triangles, in the peer's frame.
// Written by the OBJ writer first, then read back line by line.
std::string anchorMesh(const BenchScene& b) {
    static std::string path;
    if (!path.empty()) return path;
    const std::string ours = "/tmp/qx-bench-" + std::to_string(getpid()) + "-text.obj";
    qx::PtrArrayOf<qx::MappedObject> list;
    list.push(b.text);
    if (qx::write_obj(ours.c_str(), list, 1, true, "\n") != 0) return {};
    std::ifstream in(ours);
    std::ostringstream out;
    std::string line;
    int64_t triangles = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v") {
            double x = 0, y = 0, z = 0;
            words >> x >> y >> z;
            const Vector3 p = Vector3(x, y, z).scaled(b.scale) + b.shift;
            out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        } else if (key == "f") {
            std::vector<long> corners;
            std::string corner;
            while (words >> corner) corners.push_back(std::stol(corner.substr(0, corner.find('/'))));
            for (size_t k = 1; k + 1 < corners.size(); ++k, ++triangles)
                out << "f " << corners[0] << ' ' << corners[k] << ' ' << corners[k + 1] << '\n';
        }
    }
    std::remove(ours.c_str());
    path = "/tmp/qx-bench-" + std::to_string(getpid()) + "-anchor.obj";
    std::ofstream(path) << out.str();
    std::atexit([] { std::remove(path.c_str()); });
    std::fprintf(stderr, "anchor mesh: %lld triangles\n", static_cast<long long>(triangles));
    return path;
}

// The peer's median frame in seconds (its "frame16_s"), or 0 when it is not set up or fails.
double anchorFrame(const BenchScene& b, int32_t width, int32_t height, int32_t threads) {
    const char* program = std::getenv("QX_RENDER_ANCHOR");
    const char* sceneFile = std::getenv("QX_RENDER_ANCHOR_SCENE");
    if (program == nullptr || sceneFile == nullptr) return 0;
    const std::string mesh = anchorMesh(b);
    if (mesh.empty()) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const std::string w = std::to_string(width), h = std::to_string(height), r = std::to_string(reps());
    const std::string lp = "LP_NUM_THREADS=" + std::to_string(threads == 1 ? 0 : threads);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        putenv(const_cast<char*>(lp.c_str()));
        const std::string picture = picturePath("peer", width, height);
        execl(program, program, "sm", w.c_str(), h.c_str(), r.c_str(), mesh.c_str(), sceneFile,
              picture.empty() ? static_cast<char*>(nullptr) : picture.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    std::array<char, 4096> buffer;
    for (ssize_t n; (n = read(fds[0], buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), size_t(n));
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    const size_t at = text.find("\"frame16_s\":");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 12);
}

void BM_FrameBesideAnchor(benchmark::State& state) {
    BenchScene& b = sharedScene();
    if (b.scene == nullptr) {
        state.SkipWithError("DejaVu Sans or the bevel library is missing");
        return;
    }
    const int32_t width = static_cast<int32_t>(state.range(0)), height = static_cast<int32_t>(state.range(1));
    const int32_t threads = static_cast<int32_t>(state.range(2));
    qx::setRenderThreadLimit(threads);
    qx::RenderSettings settings = frameSettings(width, height);
    qx::RenderControl control;
    std::vector<double> times;
    for (auto _ : state) {
        for (int32_t k = 0; k < reps(); ++k) {
            // A whole frame, as the peer's: no shadow map kept from the one before.
            qx::clearKeptShadowMaps();
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<qx::ImageBuffer> frame = qx::renderSoftwareFrame(*b.scene, settings, false, control);
            times.push_back(seconds(start));
            if (k == 0 && frame != nullptr && threads == 1 && !picturePath("ours", width, height).empty())
                writePicture(*frame, picturePath("ours", width, height));
            if (k == 0 && frame != nullptr)
                std::fprintf(stderr, "frame %dx%d on %d threads: digest %016llx\n", width, height, threads,
                             static_cast<unsigned long long>(frameDigest(*frame)));
        }
    }
    qx::setRenderThreadLimit(0);
    const double ours = median(times);
    static std::map<int32_t, double> oneThread;
    if (threads == 1) oneThread[width] = ours;
    state.counters["frame_s"] = ours;
    if (threads != 1 && oneThread.count(width) != 0) state.counters["speedup"] = oneThread[width] / ours;
    const double anchor = anchorFrame(b, width, height, threads);
    if (anchor > 0) {
        state.counters["anchor_s"] = anchor;
        state.counters["ratio"] = ours / anchor;
    }
}
BENCHMARK(BM_FrameBesideAnchor)
    ->ArgNames({"w", "h", "threads"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 4})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The camera's place in frame k of ten: a slow turn about the text.
void placeCamera(qx::SceneX& scene, const BenchScene& b, int32_t k) {
    const AnchorFrame a;
    const double turn = (k - 4.5) * 0.02;
    const Vector3 d = a.camera - a.target;
    const Vector3 eye(a.target.x + d.x * std::cos(turn) + d.z * std::sin(turn), a.camera.y,
                      a.target.z - d.x * std::sin(turn) + d.z * std::cos(turn));
    qx::CameraX* camera = scene.findCamera("dflt_cam");
    camera->setEye(b.toOurs(eye));
    camera->setTarget(b.toOurs(a.target));
}

// Ten frames of one run, the camera turning: the scene is built once, and the run starts with nothing kept. The
// frames' digests (not timed) are folded into digest. False without the font or the bevel.
bool tenFramesOneRun(const qx::RenderSettings& base, Stopwatch& watch, uint64_t& digest) {
    qx::clearKeptShadowMaps();
    qx::clearKeptFrameMemory();
    qx::RenderSettings settings = base;
    watch.start();
    BenchScene b = buildScene();
    if (b.scene == nullptr) return false;
    for (int32_t k = 0; k < 10; ++k) {
        placeCamera(*b.scene, b, k);
        qx::RenderControl control;
        std::unique_ptr<qx::ImageBuffer> frame = qx::renderSoftwareFrame(*b.scene, settings, false, control);
        watch.stop();
        if (frame != nullptr) digest = digest * 31 + frameDigest(*frame);
        watch.start();
    }
    watch.stop();
    return true;
}

// Ten single-frame runs: each builds the scene (meshes included) and renders one frame, keeping nothing from the run
// before, as a new process would.
bool tenSingleFrameRuns(const qx::RenderSettings& base, Stopwatch& watch, uint64_t& digest) {
    qx::RenderSettings settings = base;
    for (int32_t k = 0; k < 10; ++k) {
        qx::clearKeptShadowMaps();
        qx::clearKeptFrameMemory();
        watch.start();
        BenchScene b = buildScene();
        if (b.scene == nullptr) return false;
        placeCamera(*b.scene, b, k);
        qx::RenderControl control;
        std::unique_ptr<qx::ImageBuffer> frame = qx::renderSoftwareFrame(*b.scene, settings, false, control);
        watch.stop();
        if (frame != nullptr) digest = digest * 31 + frameDigest(*frame);
    }
    return true;
}

// Set when a new process has made its frames: one that ends without them fails (see below).
bool newProcessRendered = false;

// What a new process of this program does when it is started as a run of its own (see framesInANewProcess): builds
// the scene and renders `frames` frames from camera place `first` on, then ends. Registered only in such a process.
void BM_FramesOfANewProcess(benchmark::State& state) {
    int32_t frames = 0, first = 0, threads = 0;
    const char* job = std::getenv("QX_BENCH_NEW_PROCESS");
    if (job == nullptr || std::sscanf(job, "%d %d %d", &frames, &first, &threads) != 3) return;
    qx::setRenderThreadLimit(threads);
    static Quiet quiet;
    qx::setDiagnosticsSink(&quiet);
    qx::RenderSettings settings = frameSettings(640, 480);
    for (auto _ : state) {
        BenchScene b = buildScene();
        if (b.scene == nullptr) std::exit(2);
        for (int32_t k = first; k < first + std::clamp(frames, 0, 10); ++k) {
            placeCamera(*b.scene, b, k);
            qx::RenderControl control;
            std::unique_ptr<qx::ImageBuffer> frame = qx::renderSoftwareFrame(*b.scene, settings, false, control);
            if (frame == nullptr) std::exit(3);
        }
    }
    newProcessRendered = true;
}
const bool newProcessRegistered = [] {
    if (std::getenv("QX_BENCH_NEW_PROCESS") == nullptr) return false;
    benchmark::RegisterBenchmark("BM_FramesOfANewProcess", &BM_FramesOfANewProcess)->Iterations(1);
    std::atexit([] {
        if (!newProcessRendered) _exit(4);
    });
    return true;
}();

// Starts this program again as a run of `frames` frames from camera place `first` and waits for it: the wall clock
// from start to end, and the processor time of all its threads, are added to watch. False when it failed.
bool framesInANewProcess(int32_t frames, int32_t first, int32_t threads, Stopwatch& watch) {
    // Everything the child needs is made before the fork: between fork and exec only plain system calls are made.
    const std::string job = "QX_BENCH_NEW_PROCESS=" + std::to_string(frames) + " " + std::to_string(first) + " " +
                            std::to_string(threads);
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, "QX_BENCH_NEW_PROCESS=", 21) != 0) env.emplace_back(*e);
    env.push_back(job);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char filter[] = "--benchmark_filter=^BM_FramesOfANewProcess";
    char* argv[] = {program, filter, nullptr};
    rusage before{};
    (void)getrusage(RUSAGE_CHILDREN, &before); // cannot fail for RUSAGE_CHILDREN
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execve(program, argv, envp.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    watch.wall += seconds(start);
    rusage after{};
    (void)getrusage(RUSAGE_CHILDREN, &after);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    watch.processor += s(after.ru_utime) - s(before.ru_utime) + s(after.ru_stime) - s(before.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ten frames of one run beside ten single-frame runs, measured in turn QX_BENCH_REPS times (3 unless set) so that a
// change in the machine's load falls on both; the ratios are those of the medians, of the wall clock and of the
// processor time of all threads. Measured twice: inside this process (the scene built anew for each single-frame
// run, but the program, its fonts and bevel library and its heap already warm), and as new processes of this program
// (one for the ten frames, one for each single frame), as runs of the program are. Counters: run_s and runs_s (in
// this process), ratio_to_ten_runs, cpu_ratio, process_ratio and process_cpu_ratio. The frames of both in-process
// sides must be the same.
void BM_TenFramesOneRun(benchmark::State& state) {
    const int32_t threads = static_cast<int32_t>(state.range(0));
    qx::setRenderThreadLimit(threads);
    static Quiet quiet;
    qx::setDiagnosticsSink(&quiet);
    const qx::RenderSettings settings = frameSettings(640, 480);
    std::vector<double> run, runs, runCpu, runsCpu, process, processes, processCpu, processesCpu;
    bool same = true;
    for (auto _ : state) {
        for (int32_t k = 0; k < reps(); ++k) {
            uint64_t single = 0, one = 0;
            Stopwatch singles, whole, newSingles, newWhole;
            if (!tenSingleFrameRuns(settings, singles, single) || !tenFramesOneRun(settings, whole, one)) {
                state.SkipWithError("DejaVu Sans or the bevel library is missing");
                qx::setRenderThreadLimit(0);
                return;
            }
            bool started = true;
            for (int32_t f = 0; f < 10 && started; ++f) started = framesInANewProcess(1, f, threads, newSingles);
            started = started && framesInANewProcess(10, 0, threads, newWhole);
            if (!started) {
                state.SkipWithError("a new process of this program failed");
                qx::setRenderThreadLimit(0);
                return;
            }
            runs.push_back(singles.wall);
            runsCpu.push_back(singles.processor);
            run.push_back(whole.wall);
            runCpu.push_back(whole.processor);
            processes.push_back(newSingles.wall);
            processesCpu.push_back(newSingles.processor);
            process.push_back(newWhole.wall);
            processCpu.push_back(newWhole.processor);
            same = same && single == one;
        }
    }
    qx::setRenderThreadLimit(0);
    if (!same) state.SkipWithError("the frames of the run differ from those of the single-frame runs");
    const double ratio = median(run) / median(runs), cpuRatio = median(runCpu) / median(runsCpu);
    const double processRatio = median(process) / median(processes);
    const double processCpuRatio = median(processCpu) / median(processesCpu);
    state.counters["run_s"] = median(run);
    state.counters["runs_s"] = median(runs);
    state.counters["ratio_to_ten_runs"] = ratio;
    state.counters["cpu_ratio"] = cpuRatio;
    state.counters["process_ratio"] = processRatio;
    state.counters["process_cpu_ratio"] = processCpuRatio;
    std::fprintf(stderr,
                 "ten frames at 640x480 on %d threads, medians of %d turns (goal: ratio <= 0.6)\n"
                 "  in this process: one run %.3f s, ten single-frame runs %.3f s: ratio %.3f; processor time %.3f s "
                 "and %.3f s: ratio %.3f\n"
                 "  as new processes: one run %.3f s, ten single-frame runs %.3f s: ratio %.3f; processor time %.3f s "
                 "and %.3f s: ratio %.3f\n",
                 threads, reps(), median(run), median(runs), ratio, median(runCpu), median(runsCpu), cpuRatio,
                 median(process), median(processes), processRatio, median(processCpu), median(processesCpu),
                 processCpuRatio);
}
BENCHMARK(BM_TenFramesOneRun)->ArgNames({"threads"})->Arg(1)->Arg(4)->Unit(benchmark::kSecond)->Iterations(1);

// The template's text with its main scene block replaced by scene and the header lines named set to the values given.
bool projectText(const std::string& templateText, const std::string& sceneBlock,
                 const std::map<std::string, std::string>& header, std::string& out) {
    const size_t begin = templateText.find("begin SceneX");
    if (begin == std::string::npos) return false;
    const size_t end = templateText.find("end SceneX", begin);
    if (end == std::string::npos) return false;
    const size_t lineEnd = templateText.find('\n', end);
    if (lineEnd == std::string::npos) return false;
    const size_t newline = templateText.rfind('\n', begin);
    const size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    std::istringstream head(std::string(templateText, 0, lineStart));
    for (std::string line; std::getline(head, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        auto set = header.find(keyword);
        out += set != header.end() ? " " + keyword + " " + set->second : line;
        out += '\n';
    }
    out += sceneBlock;
    out.append(templateText, lineEnd + 1, std::string::npos);
    return true;
}

// A header value as the project text writes it.
std::string quoted(int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "\"%d\"", static_cast<int>(value));
    return text;
}

// Not a figure: writes the scene above as a project the main command renders (see the top of the file).
void BM_WriteTextProject(benchmark::State& state) {
    const char* path = std::getenv("QX_BENCH_PROJECT");
    const char* templatePath = std::getenv("QX_BENCH_PROJECT_TEMPLATE");
    for (auto _ : state) {
        if (path == nullptr || templatePath == nullptr) {
            state.SkipWithError("QX_BENCH_PROJECT and QX_BENCH_PROJECT_TEMPLATE name the project and its template");
            return;
        }
        BenchScene& b = sharedScene();
        if (b.scene == nullptr) {
            state.SkipWithError("the font or the bevel is missing");
            return;
        }
        const std::string blockPath = std::string(path) + ".scene";
        {
            qx::DiskFile file(blockPath.c_str());
            if (file.create() != 0) {
                state.SkipWithError("cannot write the project");
                return;
            }
            qx::FileSceneStream stream(nullptr);
            stream.pop();
            (void)stream.setOutput(&file); // refused only for a null file
            const bool written = b.scene->writeObject(stream) == 0 && !stream.hasWriteError();
            file.close();
            if (!written) {
                state.SkipWithError("cannot write the scene");
                return;
            }
        }
        std::ifstream templateFile(templatePath, std::ios::binary), blockFile(blockPath, std::ios::binary);
        std::stringstream templateText, blockText;
        templateText << templateFile.rdbuf();
        blockText << blockFile.rdbuf();
        std::remove(blockPath.c_str());
        const qx::RenderSettings settings = frameSettings(640, 480);
        std::string text;
        if (!projectText(templateText.str(), blockText.str(),
                         {{"AntiAliasLevel", quoted(settings.antiAliasLevel & 0xFF)},
                          {"ShadowQuality", quoted(settings.shadowMapSize)},
                          {"RenderShadows", quoted(1)}},
                         text)) {
            state.SkipWithError("the template holds no scene");
            return;
        }
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out.flush()) state.SkipWithError("cannot write the project");
        const qx::MeshSink* mesh = b.text->getMesh(1, nullptr);
        state.counters["polygons"] = mesh != nullptr ? mesh->polygonCount() : 0;
        // The peer's mesh of the same text, for its frame beside the command's.
        const char* meshPath = std::getenv("QX_BENCH_ANCHOR_MESH");
        if (meshPath != nullptr && *meshPath != '\0') {
            std::ifstream from(anchorMesh(b), std::ios::binary);
            std::ofstream to(meshPath, std::ios::binary);
            to << from.rdbuf();
            if (!to.flush()) state.SkipWithError("cannot write the peer's mesh");
        }
    }
}
BENCHMARK(BM_WriteTextProject)->Iterations(1);

} // namespace
