// Pushed light states: the first seven lights saved by name and brought back by position with their on/off state;
// older pushed lights stay; no scene light is ever deleted, so a scene with nine lights keeps nine through Set-Up runs
// and flattening.
#include "host/PushedLights.h"

#include "tests/host/HostFixture.h"

#include "host/Application.h"
#include "host/ApplicationServices.h"
#include "host/SequenceData.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// A scene of n lights "L0" .. with intensities 0, 1, 2, ...
std::unique_ptr<SceneX> sceneOfLights(const char* name, int32_t n, double intensityBase = 0) {
    auto scene = std::make_unique<SceneX>(name);
    for (int32_t i = 0; i < n; ++i) {
        auto* light = new LightX(scene.get(), ("L" + std::to_string(i)).c_str());
        light->setIntensity(intensityBase + i);
    }
    return scene;
}

TEST(PushedLights, PushSavesTheFirstSevenByNameAndKeepsOlderLights) {
    auto scene = sceneOfLights("scene", 9);
    auto pushed = std::make_unique<SceneX>("pushed");
    auto* older = new LightX(pushed.get(), "older");
    older->setIntensity(42);
    setLightOn(*scene->light(2), false);
    pushLights(scene.get(), pushed.get());
    ASSERT_EQ(pushed->lightCount(), 8);
    EXPECT_EQ(pushed->light(0), older);
    EXPECT_EQ(older->intensity(), 42);
    for (int32_t i = 0; i < 7; ++i) {
        LightX* saved = pushed->findLight(("L" + std::to_string(i)).c_str());
        ASSERT_NE(saved, nullptr) << i;
        EXPECT_EQ(saved->intensity(), i);
        EXPECT_EQ(isLightOn(*saved), i != 2) << i;
    }
    EXPECT_EQ(pushed->findLight("L7"), nullptr);

    // Pushing again updates the same lights.
    scene->light(1)->setIntensity(11);
    pushLights(scene.get(), pushed.get());
    EXPECT_EQ(pushed->lightCount(), 8);
    EXPECT_EQ(pushed->findLight("L1")->intensity(), 11);
}

TEST(PushedLights, PopPairsByPositionTakesOnOffAndDeletesNoLight) {
    const struct {
        int32_t sceneLights;
        int32_t pushedLights;
        int32_t restored; // how many scene lights take pushed values
    } cases[] = {{9, 7, 7}, {9, 3, 3}, {3, 7, 3}, {7, 0, 0}, {0, 7, 0}};
    eachCase(cases, [](const auto& c) {
        auto scene = sceneOfLights("scene", c.sceneLights);
        auto pushed = sceneOfLights("pushed", c.pushedLights, 100);
        for (int32_t i = 0; i < c.pushedLights; ++i) setLightOn(*pushed->light(i), i % 2 == 0);
        popLights(scene.get(), pushed.get());
        ASSERT_EQ(scene->lightCount(), c.sceneLights);
        for (int32_t i = 0; i < c.sceneLights; ++i) {
            LightX* light = scene->light(i);
            EXPECT_STREQ(light->name(), ("L" + std::to_string(i)).c_str());
            if (i < c.restored) {
                EXPECT_EQ(light->intensity(), 100 + i) << i;
                EXPECT_EQ(isLightOn(*light), i % 2 == 0) << i;
            } else {
                EXPECT_EQ(light->intensity(), i) << i;
                EXPECT_TRUE(isLightOn(*light)) << i;
            }
        }
    });
}

TEST(PushedLights, NullScenesDoNothing) {
    auto scene = sceneOfLights("scene", 2);
    pushLights(nullptr, scene.get());
    pushLights(scene.get(), nullptr);
    popLights(nullptr, scene.get());
    popLights(scene.get(), nullptr);
    EXPECT_EQ(scene->lightCount(), 2);
}

// The Set-Up window of the stand-in services, answering Ok after switching the scene's third light off.
class OkServices : public ApplicationServices {
public:
    int32_t runSetupWindow(EffectApplication& app) override {
        setLightOn(*app.scene()->light(2), false);
        return 1;
    }
};

class PushedLightsHost : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        setApplicationServices(&services);
        startHost(13, 0);
    }
    void TearDown() override {
        setApplicationServices(nullptr);
        HostTest::TearDown();
    }
    OkServices services;
};

TEST_F(PushedLightsHost, NineLightsLastThroughASetUpRunAndAFlatten) {
    qxhost::Instance a;
    setUpInstance(a);
    std::vector<uint8_t> bytes = host->heap().bytes(a.sequence);
    SequenceRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    SceneX* scene = record.application->scene();
    ASSERT_NE(scene, nullptr);
    while (scene->lightCount() < 9) new LightX(scene, ("Extra " + std::to_string(scene->lightCount())).c_str());
    ASSERT_EQ(host->call(PF_Cmd_DO_DIALOG, a), PF_Err_NONE);
    EXPECT_EQ(scene->lightCount(), 9);
    // The Set-Up window keeps its own lights: the light it switched off is off in its pushed state only.
    EXPECT_TRUE(isLightOn(*scene->light(2)));
    EXPECT_FALSE(isLightOn(*record.application->setupPushed()->findLight(scene->light(2)->name())));

    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_FLATTEN, a), PF_Err_NONE);
    const std::vector<uint8_t> flat = host->heap().bytes(a.sequence);
    qxhost::Instance b;
    b.sequence = host->heap().makeHandle(flat);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, b), PF_Err_NONE);
    bytes = host->heap().bytes(b.sequence);
    std::memcpy(&record, bytes.data(), sizeof record);
    ASSERT_NE(record.application->scene(), nullptr);
    EXPECT_EQ(record.application->scene()->lightCount(), 9);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, b), PF_Err_NONE);
    ASSERT_EQ(host->call(PF_Cmd_SEQUENCE_RESETUP, a), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_SEQUENCE_SETDOWN, a), PF_Err_NONE);
}

} // namespace
} // namespace qx::test
