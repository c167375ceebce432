// Helpers of the OpenGL drawing tests: a skip when no driver is present, a bitmap target on a picture, a small lit
// scene with a cube, and pixel access in OpenGL's row order.
#pragma once

#include "platform/gl/Wgl.h"
#include "render/gl/GLTargets.h"
#include "scene/camera/CameraX.h"
#include "scene/camera/LightX.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "scene/ports/ktPicture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

namespace qx::test {

class GLFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wgl::driverAvailable()) GTEST_SKIP() << "no EGL surfaceless driver";
    }
};

// A 32-bit picture with a bitmap context made current on it.
struct BitmapTarget {
    BitmapTarget(int32_t width, int32_t height) : picture(width, height, 32) {
        device = wgl::createMemoryDevice(pictureMemory(picture));
        const wgl::PIXELFORMATDESCRIPTOR pfd = bitmapPixelFormat();
        wgl::SetPixelFormat(device, wgl::ChoosePixelFormat(device, &pfd), &pfd);
        context = wgl::wglCreateContext(device);
        current = context != nullptr && wgl::wglMakeCurrent(device, context);
        glViewport(0, 0, width, height);
    }
    ~BitmapTarget() {
        wgl::wglMakeCurrent(nullptr, nullptr);
        if (context != nullptr) wgl::wglDeleteContext(context);
        wgl::deleteDevice(device);
    }
    BitmapTarget(const BitmapTarget&) = delete;
    BitmapTarget& operator=(const BitmapTarget&) = delete;

    // Blue, green, red and alpha of OpenGL's pixel (x, y), read from the picture after finishDrawing.
    const uint8_t* at(int32_t x, int32_t y) { return picture.pixel(x, y); }
    // Red, green and blue straight from OpenGL.
    void readRGB(int32_t x, int32_t y, uint8_t rgb[3]) const {
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }

    ktPicture picture;
    wgl::HDC device = nullptr;
    wgl::HGLRC context = nullptr;
    bool current = false;
};

// A cube of the given half side around the origin, four-cornered faces with their normals, in section 0.
inline void addCube(PolyMesh& mesh, double h) {
    const Vector3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                {-h, -h, h},  {h, -h, h},  {-h, h, h},  {h, h, h}};
    int32_t v[8];
    for (int32_t i = 0; i < 8; ++i) v[i] = mesh.addVertex(corners[i]);
    const int32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int32_t f = 0; f < 6; ++f) {
        const int32_t n = mesh.addNormal(normals[f]);
        const int32_t corner[4] = {v[faces[f][0]], v[faces[f][1]], v[faces[f][2]], v[faces[f][3]]};
        const int32_t ns[4] = {n, n, n, n};
        mesh.addPolygon(kPolygonFace, 0, 4, corner, 0, nullptr, 4, ns);
    }
}

// "dflt_cam" 200 units in front of the origin looking at it, a directional light from the camera's side, the
// material "defaultMtl" and the cube "cube" of half side 30 (a quarter of the view's height at lens 50).
inline std::unique_ptr<SceneX> cubeScene() {
    auto scene = std::make_unique<SceneX>("cubes");
    auto* camera = new CameraX(scene.get(), "dflt_cam");
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    auto* light = new LightX(scene.get(), "sun");
    light->setType(LightX::kDirectional);
    auto* material = new MaterialX(scene.get(), "defaultMtl");
    material->setDiffuse(ColorRGBA(0.8f, 0.2f, 0.2f, 1));
    auto* cube = new ObjectP(scene.get(), "cube");
    addCube(cube->mesh(), 30);
    cube->setFileName("cube.obj");
    return scene;
}

} // namespace qx::test
