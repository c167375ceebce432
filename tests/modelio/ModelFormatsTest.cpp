// The format table of the model commands: every format's writer and reader found by its index, with the options
// reaching the writer in their places, so that what one writes the other reads back where it was.
#include "modelio/ModelFormats.h"

#include "modelio/C4dFile.h"
#include "modelio/FactFile.h"
#include "modelio/LightWaveFile.h"
#include "scene/core/Diagnostics.h"
#include "tests/modelio/ModelTestSupport.h"
#include "tests/support/EachCase.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>

namespace qx::test {
namespace {

class ModelFormatsRoundTrip : public BinaryExportTest {
protected:
    ModelFormatsRoundTrip() : BinaryExportTest("qx-formats-", "unused") {}
    SceneX scene{"source"};
};

TEST_F(ModelFormatsRoundTrip, EachFormatReadsBackWhatItsWriterWrote) {
    ObjectP* o = cube("cube", true);
    o->transform().setTranslate(Vector3(10, 20, 30));
    o->addStateFlags(ObjectP::kBoundsStale);
    PtrArrayOf<MappedObject> list;
    list.push(o);
    DiagnosticsCapture quiet;
    for (const bool bake : {true, false}) {
        ModelExportOptions options;
        options.bakeTransforms = bake;
        for (int32_t format = 0; format < kModelFormatCount; ++format) {
            const std::string path =
                (dir / (std::string("cube") + (bake ? "-baked" : "") + modelFormatExtension(format))).string();
            SCOPED_TRACE(path);
            ASSERT_EQ(exportByFormat(format, path.c_str(), list, options, 20.0f), 0);
            SceneX back("back");
            PtrArrayOf<ObjectP> created;
            char name[kModelFormatNameSize] = {};
            ASSERT_TRUE(importByFormat(format, name, path.c_str(), back.rootGroup(), &created).ok());
            EXPECT_STREQ(name, modelFormatName(format));
            ASSERT_GE(created.count(), 1);
            // Every format brings the cube back facing outward.
            double volume = 0;
            for (int32_t i = 0; i < created.count(); ++i) volume += signedVolume(created.at(i)->mesh());
            EXPECT_GT(volume, 0.0);
            Box3 box;
            for (int32_t i = 0; i < created.count(); ++i) {
                Box3 b;
                created.at(i)->worldBounds(b);
                box.extendByBox(b);
            }
            // FACT and C4D files keep the object's placement; the other three carry it only when it is baked into
            // the vertices, so without the bake the cube comes back at its own origin.
            const bool placed = bake || format == kModelFormatFact || format == kModelFormatC4d;
            const Vector3 at = placed ? Vector3(10, 20, 30) : Vector3(0, 0, 0);
            EXPECT_NEAR(box.x.min, at.x, 1e-3);
            EXPECT_NEAR(box.y.min, at.y, 1e-3);
            EXPECT_NEAR(box.z.min, at.z, 1e-3);
            EXPECT_NEAR(box.x.max, at.x + 1, 1e-3);
            EXPECT_NEAR(box.z.max, at.z + 1, 1e-3);
        }
    }
}

TEST_F(ModelFormatsRoundTrip, AnIndexOutsideTheTableWritesNothing) {
    PtrArrayOf<MappedObject> list;
    list.push(cube("cube", false));
    const std::string path = (dir / "x.none").string();
    EXPECT_EQ(exportByFormat(kModelFormatCount, path.c_str(), list, ModelExportOptions{}, 20.0f), -1);
    EXPECT_EQ(exportByFormat(-1, path.c_str(), list, ModelExportOptions{}, 20.0f), -1);
    EXPECT_FALSE(fileExists(path));
}

// A model of many faces, so that every format's file runs well past a few kilobytes.
ObjectP* grid(SceneX& scene, int32_t side) {
    auto* o = new ObjectP(&scene, "grid");
    for (int32_t y = 0; y <= side; ++y)
        for (int32_t x = 0; x <= side; ++x) o->mesh().addVertex(Vector3(x, y, (x * y) % 7));
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const int32_t a = y * (side + 1) + x;
            const int32_t v[4] = {a, a + 1, a + side + 2, a + side + 1};
            o->mesh().addPolygon(kPolygonFace, 0, 4, v, 0, nullptr, 0, nullptr);
        }
    return o;
}

// A write that fails half-way (here the process's file size limit, as a full disk would) leaves the file the
// export was to replace exactly as it was, and nothing beside it.
TEST_F(ModelFormatsRoundTrip, AnExportThatFailsHalfWayKeepsTheFileItWasToReplace) {
    PtrArrayOf<MappedObject> list;
    list.push(grid(scene, 120));
    const std::string old = "the model that was here before\n";
    constexpr rlim_t kLimit = 16 * 1024;
    DiagnosticsCapture quiet;
    for (int32_t format = 0; format < kModelFormatCount; ++format) {
        const std::string path = (dir / (std::string("model") + modelFormatExtension(format))).string();
        SCOPED_TRACE(path);
        // Without the limit the file is far larger than it: the write fails part-way, not at its start.
        ASSERT_EQ(exportByFormat(format, path.c_str(), list, ModelExportOptions{}, 20.0f), 0);
        ASSERT_GT(std::filesystem::file_size(path), 4 * kLimit);
        writeText(path, old);
        {
            FileSizeLimit limit(kLimit);
            ASSERT_TRUE(limit.ok());
            EXPECT_EQ(exportByFormat(format, path.c_str(), list, ModelExportOptions{}, 20.0f), -1);
        }
        EXPECT_EQ(fileText(path), old);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().string());
        EXPECT_EQ(names, std::vector<std::string>{path});
        std::filesystem::remove(path);
    }
}

// A good export over an older file replaces it whole, and the older file's permissions stay.
TEST_F(ModelFormatsRoundTrip, AnExportOverAnOlderFileReplacesItAndKeepsItsPermissions) {
    PtrArrayOf<MappedObject> list;
    list.push(cube("cube", true));
    DiagnosticsCapture quiet;
    for (int32_t format = 0; format < kModelFormatCount; ++format) {
        const std::string path = (dir / (std::string("cube") + modelFormatExtension(format))).string();
        const std::string fresh = (dir / (std::string("fresh") + modelFormatExtension(format))).string();
        SCOPED_TRACE(path);
        ASSERT_EQ(exportByFormat(format, fresh.c_str(), list, ModelExportOptions{}, 20.0f), 0);
        writeText(path, std::string(100000, 'x'));
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_EQ(exportByFormat(format, path.c_str(), list, ModelExportOptions{}, 20.0f), 0);
        EXPECT_EQ(fileText(path), fileText(fresh));
        EXPECT_EQ(std::filesystem::status(path).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// The chunked models cut short at every length past their first chunk header: each cut is refused and makes
// nothing, where it used to pass for a smaller model; the whole file still reads.
TEST_F(ModelFormatsRoundTrip, ChunkedModelsCutShortAreRefused) {
    using Reader = ReadError (*)(const uint8_t*, size_t, const char*, TransformNode*, PtrArrayOf<ObjectP>&);
    struct Case {
        const char* file;
        Reader read;
    };
    const Case cases[] = {
        {"lwo/boxuv.lwo", [](const uint8_t* d, size_t n, const char* p, TransformNode* r,
                             PtrArrayOf<ObjectP>& c) { return readLwoBytes(d, n, p, r, c, 20.0f); }},
        {"lwo/sphere_with_mat_gloss_10pc.lwo",
         [](const uint8_t* d, size_t n, const char* p, TransformNode* r, PtrArrayOf<ObjectP>& c) {
             return readLwoBytes(d, n, p, r, c, 20.0f);
         }},
        {"fact/cube.fac", readFactBytes},
        {"c4d/cube.c4d", readC4dBytes},
    };
    DiagnosticsCapture quiet;
    qx::test::eachCase(cases, [](const Case& c) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(loadBinaryFile(modelData(c.file).c_str(), bytes).ok());
        {
            SceneX whole("whole");
            PtrArrayOf<ObjectP> created;
            ASSERT_TRUE(c.read(bytes.data(), bytes.size(), c.file, whole.rootGroup(), created).ok());
            EXPECT_GE(created.count(), 1);
        }
        size_t accepted = 0;
        for (size_t n = 12; n < bytes.size(); ++n) {
            SceneX cut("cut");
            const int32_t materials = cut.materialCount();
            PtrArrayOf<ObjectP> created;
            const ReadError e = c.read(bytes.data(), n, c.file, cut.rootGroup(), created);
            if (e.ok())
                ++accepted;
            else
                EXPECT_EQ(e.code(), ReadCode::kTruncated) << n << " " << e.reason();
            EXPECT_EQ(created.count(), 0) << n;
            EXPECT_EQ(cut.materialCount(), materials) << n;
        }
        EXPECT_EQ(accepted, 0u) << c.file;
    });
}

} // namespace
} // namespace qx::test
