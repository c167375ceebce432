// Test support for materials, image maps and image files: a scene owner that lists its image files, a scene stream
// that also reads raw bytes, and an image cache of tiny images held in memory.
#pragma once

#include "scene/material/ImageFile.h"
#include "scene/ports/FloatImage.h"
#include "scene/ports/ImageCache.h"
#include "tests/scene/io/MemorySceneStream.h"
#include "tests/scene/member/FakeScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

class MaterialScene : public FakeScene {
public:
    int32_t imageFileCount() override { return static_cast<int32_t>(lists[SceneMember::kImageFile].size()); }
    ImageFile* imageFile(int32_t i) override {
        return static_cast<ImageFile*>(lists[SceneMember::kImageFile][static_cast<size_t>(i)]);
    }
    // Members are deleted newest first, as a scene deletes its lists.
    ~MaterialScene() override {
        for (int kind = 9; kind >= 0; --kind)
            while (!lists[kind].empty()) delete lists[kind].back();
    }
    int32_t count(int32_t kind) const { return static_cast<int32_t>(lists[kind].size()); }
    SceneMember* member(const char* name) {
        const Registry::Entry* e = names.find(name);
        return e ? static_cast<SceneMember*>(e->value) : nullptr;
    }
};

// The memory stream, with raw bytes read from the input as they stand.
class ByteSceneStream : public MemorySceneStream {
public:
    using MemorySceneStream::MemorySceneStream;
    int32_t readBytes(void* buffer, int32_t n) override {
        if (n < 1) return 0;
        if (pos + static_cast<size_t>(n) > in.size()) return -1;
        std::memcpy(buffer, in.data() + pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        return 0;
    }
};

// Writes object as scene text at the top level.
inline std::string textOf(Serializable& object) {
    ByteSceneStream out(nullptr);
    out.pop();
    object.writeObject(out);
    return out.out;
}

// Reads the keyword lines of text into object (up to and including its end line).
inline int32_t readInto(Serializable& object, const std::string& text) {
    ByteSceneStream in(nullptr, text);
    in.pop();
    return in.runCommandLoop(object);
}

// A tiny image of RGBA pixels, rows from the top. sampleArea averages with a box filter: pixel i covers
// [i - 0.5, i + 0.5], coordinates are held inside [0, size - 1], and a rectangle of no width takes the pixel its
// edge lies in. It remembers the rectangles asked for.
class TinyImage : public FloatImage {
public:
    TinyImage(int32_t w, int32_t h, std::vector<ColorRGBA> px, bool alpha = false)
        : width(w), height(h), pixels(std::move(px)), alpha(alpha) {}

    int32_t size(int32_t& w, int32_t& h) const override {
        if (pixels.empty()) return -1;
        w = width;
        h = height;
        return 0;
    }
    bool hasAlpha() const override { return alpha; }
    int32_t sampleArea(double x0, double y0, double x1, double y1, ColorRGBA& out) const override {
        out = ColorRGBA(0, 0, 0, 0);
        last = {x0, y0, x1, y1};
        asked.push_back(last);
        auto hold = [](double v, int32_t n) { return std::min(std::max(v, 0.0), double(n - 1)); };
        x0 = hold(x0, width), x1 = hold(x1, width), y0 = hold(y0, height), y1 = hold(y1, height);
        if (std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1)) return -1;
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        auto weight = [](int32_t i, double a, double b) {
            if (a == b) return std::floor(a + 0.5) == i ? 1.0 : 0.0;
            return std::max(0.0, std::min(b, i + 0.5) - std::max(a, i - 0.5));
        };
        double sum[4] = {0, 0, 0, 0}, total = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                double w = weight(x, x0, x1) * weight(y, y0, y1);
                const ColorRGBA& p = pixels[static_cast<size_t>(y * width + x)];
                sum[0] += w * p.r, sum[1] += w * p.g, sum[2] += w * p.b, sum[3] += w * (alpha ? p.a : 1.0f);
                total += w;
            }
        out = ColorRGBA(float(sum[0] / total), float(sum[1] / total), float(sum[2] / total), float(sum[3] / total));
        return 0;
    }

    int32_t width, height;
    std::vector<ColorRGBA> pixels;
    bool alpha;
    mutable std::vector<double> last;
    mutable std::vector<std::vector<double>> asked;
};

// An image cache of TinyImages by name, installed for the life of the object.
class TinyImageCache : public ImageCache {
public:
    TinyImageCache() { previous = setImageCache(this); }
    ~TinyImageCache() override { setImageCache(previous); }
    FloatImage* findOrLoad(const char* name) override {
        auto it = images.find(name);
        return it == images.end() ? nullptr : it->second.get();
    }
    void clearFileImages() override {}
    void clearNamedImages() override {}
    TinyImage& add(const std::string& name, TinyImage image) {
        images[name] = std::make_unique<TinyImage>(std::move(image));
        return *images[name];
    }

    std::map<std::string, std::unique_ptr<TinyImage>> images;
    ImageCache* previous = nullptr;
};

inline const ColorRGBA kRed{1, 0, 0, 1};
inline const ColorRGBA kGreen{0, 1, 0, 1};
inline const ColorRGBA kBlue{0, 0, 1, 1};

} // namespace qx::test
