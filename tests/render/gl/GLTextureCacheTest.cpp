// The per-context texture caches, the spot cone textures and the colour-map pass.
#include "render/gl/GLTextureCache.h"
#include "render/control/RenderControl.h"
#include "render/gl/GLLightTable.h"
#include "render/gl/GLMaterialPass.h"
#include "render/gl/GLSceneDrawing.h"
#include "render/gl/GLTargets.h"
#include "render/gl/GLViewTargets.h"
#include "render/gl/HiQualityRender.h"
#include "render/image/ImageBuffer.h"
#include "render/texture/TextureImage.h"
#include "scene/material/ImageMap.h"
#include "scene/ports/FloatImage.h"
#include "scene/ports/ImageCache.h"
#include "scene/ports/RenderViewPort.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

// A 2 x 2 image of one colour.
class FlatImage : public FloatImage {
public:
    explicit FlatImage(const ColorRGBA& c) : colour_(c) {}
    int32_t size(int32_t& w, int32_t& h) const override {
        w = h = 2;
        return 0;
    }
    int32_t sampleArea(double, double, double, double, ColorRGBA& out) const override {
        out = colour_;
        return 0;
    }
    bool hasAlpha() const override { return false; }

private:
    ColorRGBA colour_;
};

// Answers every path with a flat image (green unless named), counting loads.
class TestImageCache : public ImageCache {
public:
    FloatImage* findOrLoad(const char* name) override {
        ++loads;
        auto& slot = images[name];
        if (!slot) slot = std::make_unique<FlatImage>(colours.count(name) ? colours[name] : ColorRGBA(0, 1, 0, 1));
        return slot.get();
    }
    void clearFileImages() override { ++clears; }
    void clearNamedImages() override {}
    std::map<std::string, std::unique_ptr<FloatImage>> images;
    int32_t clears = 0;
    std::map<std::string, ColorRGBA> colours;
    int32_t loads = 0;
};

class TextureCacheTest : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        resetTextureCaches();
        previous_ = setImageCache(&images_);
    }
    void TearDown() override {
        setImageCache(previous_);
        resetTextureCaches();
    }
    ImageMap* map(SceneX& scene, const char* name, const char* path) {
        auto* m = new ImageMap(&scene, name);
        m->setImageFile(path);
        return m;
    }
    static GLuint bound() {
        GLint b = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b);
        return static_cast<GLuint>(b);
    }

    TestImageCache images_;
    ImageCache* previous_ = nullptr;
};

// The material's colours as OpenGL takes them: ambient from the material's ambient (or diffuse) colour times the
// scene's ambient sum, diffuse with alpha 1 (white without the component), specular white times the strength with
// the exponent held to 128 (black and 0 without the component).
TEST_F(TextureCacheTest, MaterialColoursAsOpenGLTakesThem) {
    test::BitmapTarget target(4, 4);
    SceneX scene("materials");
    auto* material = new MaterialX(&scene, "m");
    material->setDiffuse(ColorRGBA(0.8f, 0.4f, 0.2f, 0.5f));
    material->setAmbient(ColorRGBA(0.5f, 0.5f, 1, 1));
    const ColorRGBA ambientSum(0.5f, 0.25f, 1, 1);
    struct Case {
        int32_t components;
        const ColorRGBA* ambient;
        double exponent, strength;
        std::vector<float> expectAmbient, expectDiffuse, expectSpecular;
        float expectShininess;
    };
    const int32_t all = MaterialX::kAmbient | MaterialX::kDiffuse | MaterialX::kSpecular;
    const std::vector<Case> cases = {
        {all, &ambientSum, 80, 0.2, {0.25f, 0.125f, 1, 1}, {0.8f, 0.4f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, 80},
        {MaterialX::kDiffuse | MaterialX::kSpecular, &ambientSum, 300, 1, {0.4f, 0.1f, 0.2f, 1},
         {0.8f, 0.4f, 0.2f, 1}, {1, 1, 1, 1}, 128},
        {all, nullptr, 80, 0.2, {0, 0, 0, 1}, {0.8f, 0.4f, 0.2f, 1}, {0.2f, 0.2f, 0.2f, 0.2f}, 80},
        {MaterialX::kAmbient, &ambientSum, 80, 0.2, {0.25f, 0.125f, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 0},
    };
    test::eachCase(cases, [&](const Case& c) {
        material->setFieldBits(all, false);
        material->setFieldBits(c.components, true);
        material->setSpecular(c.exponent, c.strength);
        applyGLMaterial(material, c.ambient);
        GLfloat ambient[4] = {}, diffuse[4] = {}, specular[4] = {}, shininess = -1;
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glGetMaterialfv(GL_BACK, GL_SHININESS, &shininess);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(ambient[i], c.expectAmbient[i], 1e-6) << "ambient " << i;
            EXPECT_NEAR(diffuse[i], c.expectDiffuse[i], 1e-6) << "diffuse " << i;
            EXPECT_NEAR(specular[i], c.expectSpecular[i], 1e-6) << "specular " << i;
        }
        EXPECT_FLOAT_EQ(shininess, c.expectShininess);
    });
}

TEST_F(TextureCacheTest, MapsOfOneFileShareATexture) {
    test::BitmapTarget target(4, 4);
    SceneX scene("maps");
    ImageMap* a = map(scene, "a", "stone.tga");
    ImageMap* b = map(scene, "b", "stone.tga");
    ImageMap* c = map(scene, "c", "wood.tga");
    bindImageTexture(*a);
    const GLuint first = bound();
    bindImageTexture(*b);
    EXPECT_EQ(bound(), first);
    bindImageTexture(*c);
    EXPECT_NE(bound(), first);
    TextureCache* cache = findContextTextureCache(target.context);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->entryCount, 2);
    EXPECT_EQ(images_.loads, 2) << "uploaded once per texture";

    // Without a path, maps share only when their names agree (here in two scenes).
    SceneX other("other");
    ImageMap* noPathA = map(scene, "plain", "");
    ImageMap* noPathB = map(other, "plain", "");
    ImageMap* noPathC = map(other, "else", "");
    bindImageTexture(*noPathA);
    const GLuint plain = bound();
    bindImageTexture(*noPathB);
    EXPECT_EQ(bound(), plain);
    bindImageTexture(*noPathC);
    EXPECT_NE(bound(), plain);
    EXPECT_EQ(cache->entryCount, 4);

    // A map naming no image file binds nothing.
    auto* none = new ImageMap(&scene, "none");
    none->setImageFileName(nullptr);
    const GLuint before = bound();
    bindImageTexture(*none);
    EXPECT_EQ(bound(), before);
}

// A texture is made from the image the image cache gives for the map: with four bytes a texel when that image has
// alpha (an image of RGBA pixels), three when it has none (RGB pixels), which OpenGL then takes as opaque. The texels
// are the image's own bytes, row 0 first (sides of powers of two, which gluBuild2DMipmaps does not rescale).
TEST_F(TextureCacheTest, AnImageWithAlphaSendsRGBAAndOneWithoutRGB) {
    test::BitmapTarget target(4, 4);
    SceneX scene("maps");
    constexpr int32_t kW = 4, kH = 2;
    struct Case {
        const char* file;
        int32_t kind;
        GLint internalFormat;
        bool alpha;
    };
    const std::vector<Case> cases = {
        {"with-alpha.tga", ImageBuffer::kRGBA, GL_RGBA, true},
        {"without-alpha.sgi", ImageBuffer::kRGB, GL_RGB, false},
    };
    test::eachCase(cases, [&](const Case& c) {
        ImageBuffer image(kW, kH, c.kind, nullptr, 0);
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                // Neighbours far apart, so a texel mixed with another shows.
                const uint8_t px[4] = {static_cast<uint8_t>(60 * x + 7), static_cast<uint8_t>(200 - 90 * y),
                                       static_cast<uint8_t>(x == y ? 255 : 0), static_cast<uint8_t>(20 + 50 * x + 30 * y)};
                ASSERT_EQ(c.alpha ? image.setRGBA(x, y, px) : image.setPixelRGB(x, y, px), 0);
                expected.insert(expected.end(), {px[0], px[1], px[2], c.alpha ? px[3] : uint8_t{255}});
            }
        auto texture = std::make_unique<TextureImage>(&image, c.file);
        ASSERT_EQ(texture->hasAlpha(), c.alpha);
        images_.images[c.file] = std::move(texture);
        bindImageTexture(*map(scene, c.file, c.file));
        GLint format = 0, alphaBits = -1, width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(format, c.internalFormat);
        EXPECT_EQ(alphaBits > 0, c.alpha);
        ASSERT_EQ(width, kW);
        std::vector<uint8_t> texels(kW * kH * 4, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, expected);
    });
}

TEST_F(TextureCacheTest, SixtyFifthTextureReusesTheLeastRecentlyUsedName) {
    test::BitmapTarget target(4, 4);
    SceneX scene("maps");
    std::vector<ImageMap*> maps;
    for (int32_t i = 0; i < 65; ++i) {
        char name[16], path[16];
        std::snprintf(name, sizeof name, "m%d", i);
        std::snprintf(path, sizeof path, "file%d", i);
        maps.push_back(map(scene, name, path));
    }
    std::vector<GLuint> names;
    for (int32_t i = 0; i < 64; ++i) {
        bindImageTexture(*maps[static_cast<size_t>(i)]);
        names.push_back(bound());
    }
    bindImageTexture(*maps[0]); // entry 0 is now recent; entry 1 is the least recently used
    bindImageTexture(*maps[64]);
    EXPECT_EQ(bound(), names[1]);
    TextureCache* cache = findContextTextureCache(target.context);
    EXPECT_EQ(cache->entryCount, 64);
    EXPECT_EQ(cache->entries[1].path, "file64");
}

TEST_F(TextureCacheTest, SeventhContextTakesOverTheOldestCache) {
    SceneX scene("maps");
    ImageMap* m = map(scene, "m", "stone.tga");
    std::vector<std::unique_ptr<test::BitmapTarget>> targets;
    for (int32_t i = 0; i < 7; ++i) {
        targets.push_back(std::make_unique<test::BitmapTarget>(4, 4));
        bindImageTexture(*m);
        EXPECT_EQ(textureCacheCount(), std::min(i + 1, kTextureCacheCount));
    }
    EXPECT_EQ(findContextTextureCache(targets[0]->context), nullptr) << "the first context lost its cache";
    EXPECT_NE(findContextTextureCache(targets[6]->context), nullptr);
    const int32_t loads = images_.loads;
    wgl::wglMakeCurrent(targets[0]->device, targets[0]->context);
    bindImageTexture(*m);
    EXPECT_EQ(images_.loads, loads + 1) << "the displaced context uploads again";
    EXPECT_EQ(findContextTextureCache(targets[1]->context), nullptr) << "and took the next oldest cache";
}

// A context made after another was deleted may get its handle; it must not inherit the old cache's textures.
TEST_F(TextureCacheTest, NewContextNeverInheritsADeletedOnesCache) {
    SceneX scene("maps");
    ImageMap* m = map(scene, "m", "stone.tga");
    {
        test::BitmapTarget first(4, 4);
        bindImageTexture(*m);
        EXPECT_NE(findContextTextureCache(first.context), nullptr);
    }
    test::BitmapTarget second(4, 4);
    EXPECT_EQ(findContextTextureCache(second.context), nullptr);
    const int32_t loads = images_.loads;
    bindImageTexture(*m);
    EXPECT_EQ(images_.loads, loads + 1) << "uploaded into the new context";
}

TEST_F(TextureCacheTest, ExtMapTexturesAreUploadedAgainAfterTheirDeletion) {
    test::BitmapTarget target(4, 4);
    SceneX scene("maps");
    ImageMap* layer = map(scene, "|ExtMap1", "|ExtMap1");
    ImageMap* file = map(scene, "file", "stone.tga");
    bindImageTexture(*layer);
    bindImageTexture(*file);
    deleteExtMapTextures(target.context);
    TextureCache* cache = findContextTextureCache(target.context);
    EXPECT_EQ(cache->entries[0].texture, 0u);
    EXPECT_NE(cache->entries[1].texture, 0u);
    const int32_t loads = images_.loads;
    bindImageTexture(*layer);
    EXPECT_EQ(images_.loads, loads + 1);
    EXPECT_NE(cache->entries[0].texture, 0u);
    deleteContextTextures(target.context);
    EXPECT_EQ(findContextTextureCache(target.context), nullptr);
    EXPECT_EQ(textureCacheCount(), 0);
}

// Inner = outer: full inside the cone, nothing beyond it; the levels under 8 texels are black.
// The cone a texture of n texels covers ends two texels inside its border: atan(half tan(outer) / (half - 2)).
// Between the angles a texel falls off as 3v^2 - 2v^3 of the straight fraction v, truncated to a byte: with inner
// 0.2 and outer 0.5 radians, texel (100, 64) of the 128 level lies at 0.3112 (v = 0.6294, 175, not 160 as a
// straight fall-off would give), (110, 64) at 0.3889 (v = 0.3704, 79), (5, 4) of the 8 level at 0.4077 (57).
TEST(SpotTexture, ConeAngleAndSmoothFallOff) {
    EXPECT_NEAR(spotTextureAngle(45 * Matrix4::kDegToRad, 128) / Matrix4::kDegToRad, 45.909380, 1e-5);
    EXPECT_NEAR(spotTextureAngle(45 * Matrix4::kDegToRad, 8) / Matrix4::kDegToRad, 63.434949, 1e-5);
    struct Case {
        int32_t column, row, n;
        uint8_t texel;
    };
    const std::vector<Case> cases = {
        {100, 64, 128, 175}, {90, 64, 128, 248}, {110, 64, 128, 79}, {5, 4, 8, 57}, {4, 4, 8, 255}, {6, 4, 8, 0},
    };
    test::eachCase(cases, [](const Case& c) { EXPECT_EQ(spotTexel(c.column, c.row, c.n, 0.2, 0.5), c.texel); });
}

TEST_F(TextureCacheTest, SpotTextureTexelsReadBack) {
    test::BitmapTarget target(4, 4);
    const double angle = 30 * Matrix4::kDegToRad;
    prepareSpotTexture(2, angle, angle);
    bindSpotTexture(2);
    std::vector<GLubyte> level0(128 * 128), level4(8 * 8), level5(4 * 4, 77);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, level0.data());
    glGetTexImage(GL_TEXTURE_2D, 4, GL_LUMINANCE, GL_UNSIGNED_BYTE, level4.data());
    glGetTexImage(GL_TEXTURE_2D, 5, GL_LUMINANCE, GL_UNSIGNED_BYTE, level5.data());
    EXPECT_EQ(level0[64 * 128 + 64], 255);
    EXPECT_EQ(level0[0], 0);
    EXPECT_EQ(level0[64 * 128 + 0], 0) << "the cone ends two texels inside the border";
    EXPECT_EQ(level0[64 * 128 + 3], 255);
    for (GLubyte t : level0) EXPECT_TRUE(t == 0 || t == 255);
    EXPECT_EQ(level4[3 * 8 + 3], 255);
    for (GLubyte t : level5) EXPECT_EQ(t, 0);

    // A soft cone: falls off smoothly between the angles.
    EXPECT_EQ(spotTexel(64, 64, 128, 0.2, 0.5), 255);
    const uint8_t mid = spotTexel(100, 64, 128, 0.2, 0.5);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 255);
    EXPECT_EQ(spotTexel(0, 0, 4, 0.2, 0.5), 0);
}

// A colour map tints the lit faces with the texture; presence bit 0x200 turns the maps off.
// Under a textured spot the reflection pass covers only the sections whose material has a reflection map: a
// section without one is passed over (there is no map to bind), not drawn with whatever texture was bound last.
TEST_F(TextureCacheTest, ReflectionPassUnderATexturedSpotSkipsSectionsWithoutAMap) {
    SceneX scene("reflections");
    auto* camera = new CameraX(&scene, "dflt_cam");
    camera->setMode(CameraBase::kLookAt);
    camera->setEye(Vector3(0, 0, 200));
    camera->setTarget(Vector3(0, 0, 0));
    auto* spot = new LightX(&scene, "spot");
    spot->setType(LightX::kSpot);
    map(scene, "envMap", "env.tga"); // green, as every image of the test cache
    auto* shiny = new MaterialX(&scene, "shiny");
    shiny->setDiffuse(ColorRGBA(0.8f, 0.1f, 0.1f, 1));
    shiny->setReflectionMap("envMap");
    shiny->setFieldBits(MaterialX::kReflectionMap, true);
    shiny->setReflectivity(1.0);
    auto* plain = new MaterialX(&scene, "plain");
    plain->setDiffuse(ColorRGBA(0.8f, 0.1f, 0.1f, 1));
    auto* object = new ObjectP(&scene, "two faces");
    PolyMesh& mesh = object->mesh();
    for (double x0 : {-40.0, 10.0}) {
        int32_t v[4];
        v[0] = mesh.addVertex(Vector3(x0, -15, 0));
        v[1] = mesh.addVertex(Vector3(x0 + 30, -15, 0));
        v[2] = mesh.addVertex(Vector3(x0 + 30, 15, 0));
        v[3] = mesh.addVertex(Vector3(x0, 15, 0));
        mesh.addPolygon(kPolygonFace, x0 < 0 ? 0 : 1, 4, v, 0, nullptr, 0, nullptr);
    }
    object->addStateFlags(ObjectP::kBoundsStale);
    object->setMaterial(0, "shiny");
    object->setMaterial(1, "plain");

    GLDrawState state;
    state.lightingMode = 2;
    state.textureFlags = 2 | 4; // reflection maps and textured spots
    state.viewportWidth = state.viewportHeight = 64;
    state.jitterX = state.jitterY = 0;
    test::BitmapTarget target(64, 64);
    GLLightTable lights;
    ASSERT_EQ(drawScene(scene, state, nullptr, nullptr, {}, &lights), kDrawn);
    ASSERT_EQ(lights.spotCount, 1);
    uint8_t reflected[3] = {}, passedOver[3] = {};
    target.readRGB(32 - 11, 32, reflected);
    target.readRGB(32 + 11, 32, passedOver);
    EXPECT_GT(reflected[1], 200) << "the shiny section takes the green reflection";
    EXPECT_LT(passedOver[1], 60) << "the plain section takes none";
}

TEST_F(TextureCacheTest, ColourMapDrawsUnlessTheMaterialTurnsMapsOff) {
    auto scene = test::cubeScene();
    images_.colours["blue.tga"] = ColorRGBA(0, 0, 1, 1);
    map(*scene, "blueMap", "blue.tga");
    MaterialX* material = scene->findMaterial("defaultMtl");
    material->setColorMap("blueMap");
    material->setFieldBits(MaterialX::kColorMap, true);
    GLDrawState state;
    state.lightingMode = 2;
    state.textureFlags = 1;
    state.viewportWidth = state.viewportHeight = 32;
    state.jitterX = state.jitterY = 0;
    auto centre = [&](const GLDrawState& s) {
        test::BitmapTarget target(32, 32);
        drawScene(*scene, s, nullptr, nullptr);
        uint8_t rgb[3] = {};
        target.readRGB(16, 16, rgb);
        return std::vector<int32_t>{rgb[0], rgb[1], rgb[2]};
    };
    const std::vector<int32_t> mapped = centre(state);
    EXPECT_GT(mapped[2], 100);
    EXPECT_LT(mapped[0], 20);
    material->setFieldBits(kMaterialMapsOff, true);
    const std::vector<int32_t> plain = centre(state);
    EXPECT_GT(plain[0], 2 * plain[2]) << "the red material without its map";
    material->setFieldBits(kMaterialMapsOff, false);
    state.textureFlags = 0;
    EXPECT_GT(centre(state)[0], 100) << "textures switched off";
}

// Hi-Quality frames of a run keep their context and the textures of files: a file's texture is sent again only when
// the file changed (written again, removed, or made where none was), and the image cache is then read afresh.
TEST_F(TextureCacheTest, HiQualityFramesSendAFileTextureAgainOnlyWhenTheFileChanged) {
    auto scene = test::cubeScene();
    const std::string path = ::testing::TempDir() + "qx-texture-" + std::to_string(getpid()) + ".tga";
    auto write = [&](const char* bytes) { std::ofstream(path, std::ios::binary) << bytes; };
    write("first");
    images_.colours[path] = ColorRGBA(0, 0, 1, 1);
    map(*scene, "fileMap", path.c_str());
    MaterialX* material = scene->findMaterial("defaultMtl");
    material->setColorMap("fileMap");
    material->setFieldBits(MaterialX::kColorMap, true);
    RenderViewPort view;
    view.setScene(scene.get(), 0);
    view.drawState.lightingMode = 2;
    GLViewTargets gl;
    ktPicture picture(32, 32, 32);
    auto frame = [&] {
        HiQualitySettings settings;
        settings.aaGrid = 2;
        RenderControl control;
        EXPECT_EQ(renderHiQualityGL(gl, view, settings, picture, true, false, control), kHiQualityDone);
        const uint8_t* centre = picture.pixel(16, 16);
        EXPECT_GT(centre[0], 100) << "the map's blue shows"; // the picture is BGRA
        EXPECT_LT(centre[2], 50) << "over the red material";
        return images_.loads;
    };
    const int32_t first = frame();
    EXPECT_EQ(first, 1);
    ASSERT_NE(gl.hiQualityPbuffer(), nullptr);
    struct Case {
        const char* change;
        std::function<void()> make;
        int32_t uploads;
    } cases[] = {{"nothing", [] {}, 0},
                 {"written again", [&] { write("second, longer"); }, 1},
                 {"nothing since", [] {}, 0},
                 {"removed", [&] { std::remove(path.c_str()); }, 1},
                 {"still missing", [] {}, 0},
                 {"made again", [&] { write("third"); }, 1}};
    int32_t loads = first;
    test::eachCase(cases, [&](const Case& c) {
        const int32_t clears = images_.clears;
        c.make();
        const int32_t now = frame();
        EXPECT_EQ(now - loads, c.uploads) << c.change;
        // Every Hi-Quality frame empties the image cache once at its start; a changed file once more.
        EXPECT_EQ(images_.clears - clears, 1 + c.uploads) << c.change;
        loads = now;
    });
    std::remove(path.c_str());
}

} // namespace
} // namespace qx
