// The reader over a scene: record names count on from the names the scene already holds.
#include "scene/doc/SceneX.h"
#include "scene/profile/ProfileM.h"
#include "shapes/illustrator/IllustratorReader.h"
#include "tests/shapes/illustrator/IllustratorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

using testing::aiFile;
using testing::MemoryRead;

const char kSquare[] = "0 0 m\n10 0 l\n10 10 l\nf\n";

std::string names(const MemoryRead& r) {
    std::string out;
    for (size_t i = 0; i < r.reader.profiles().size(); ++i) {
        if (!out.empty()) out += "; ";
        out += std::string(r.reader.profiles()[i].name) + " <" + r.profileOf(i).name + ">";
    }
    return out;
}

std::string logoLayer() {
    return std::string("%AI5_BeginLayer\n1 Lb\n(Logo) Ln\n") + kSquare + kSquare + "%AI5_EndLayer--\n";
}

TEST(IllustratorScene, NamesCountOnFromTheScene) {
    struct Case {
        const char* what;
        std::vector<const char*> present;
        std::string body;
        bool asLayers;
        const char* records;
    } cases[] = {
        {"objects and profiles after the largest numbers",
         {"Object 4", "Input 7", "Object x"},
         std::string(kSquare) + kSquare,
         false,
         "Object 5 <Input 8>; Object 6 <Input 9>"},
        {"groups after the largest group",
         {"Group 2"},
         std::string("u\n") + kSquare + "U\n",
         false,
         "Group 3 <Input 1>"},
        {"a layer with no numbered namesakes keeps its name", {"Logo"}, logoLayer(), true, "Logo.1 <Input 1>"},
        {"a layer with numbered namesakes gets a 1", {"Logo2"}, logoLayer(), true, "Logo1 <Input 1>"},
        {"and is made unique when that is taken", {"Logo2", "Logo1"}, logoLayer(), true, "Logo1.1 <Input 1>"},
        {"a layer named like a profile the reader made",
         {},
         "%AI5_BeginLayer\n1 Lb\n(Input 1) Ln\n" + std::string(kSquare) + "%AI5_EndLayer--\n",
         true,
         "Input 1.1 <Input 1>"},
    };
    for (const Case& c : cases) {
        SceneX scene("scene");
        for (const char* name : c.present) new ProfileM(&scene, name);
        MemoryRead r(aiFile(c.body), &scene, {c.asLayers});
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(names(r), c.records) << c.what;
    }
}

} // namespace
} // namespace qx
