// The format table of the model commands: every format's writer and reader found by its index, with the options
// reaching the writer in their places, so that what one writes the other reads back where it was.
#include "modelio/ModelFormats.h"

#include "scene/core/Diagnostics.h"
#include "tests/modelio/ModelTestSupport.h"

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
            ASSERT_EQ(importByFormat(format, name, path.c_str(), back.rootGroup(), &created), 0);
            EXPECT_STREQ(name, modelFormatName(format));
            ASSERT_GE(created.count(), 1);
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

} // namespace
} // namespace qx::test
