// FakeComposition: a small scripted composition behind the composition suites (PF Interface, Layer, Stream,
// Light) of the test host: an active camera with its matrix and zoom, light layers with their type, matrix and
// stream values, and switches that make single host calls fail.
//
//     qxhost::FakeComposition comp;
//     comp.camera = {true, matrix, 800.0};
//     comp.lights.push_back({AEGP_LightType_SPOT, matrix, 100, {1, 1, 1, 1}, 90, 50});
//     comp.install(*host);
#pragma once

#include "platform/effectsdk/EffectSdk.h"

#include <cstdint>
#include <vector>

namespace qxhost {

class TestHost;

class FakeComposition {
public:
    struct Camera {
        bool present = false;
        A_Matrix4 matrix{};
        double zoom = 800.0;
        bool active = true;
    };
    struct Light {
        int32_t type = AEGP_LightType_POINT;
        A_Matrix4 matrix{};
        double intensity = 100.0;
        AEGP_ColorVal color{1, 1, 1, 1};
        double coneAngle = 0.0;
        double coneFeather = 0.0;
        double shadowDarkness = 100.0;
        double shadowDiffusion = 0.0;
        double castsShadows = 0.0;
        bool active = true;
    };

    FakeComposition();
    // Offers the four suites of this composition through the host's basic suite.
    void install(TestHost& host);

    Camera camera;
    std::vector<Light> lights;
    // Layers of the composition that are not lights (they come first in the layer order).
    int32_t otherLayers = 1;
    bool failTimeConversion = false;
    bool failCameraMatrix = false;
    bool failLayerCount = false;

    static A_Matrix4 identity();

private:
    AEGP_PFInterfaceSuite1 pfInterface_{};
    AEGP_LayerSuite5 layer_{};
    AEGP_StreamSuite4 stream_{};
    AEGP_LightSuite1 light_{};
};

} // namespace qxhost
