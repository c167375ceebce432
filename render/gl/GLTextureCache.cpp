/*
 * Turns image maps and spot-light cones into OpenGL textures and finds them again by context.
 * Binding an image map or preparing a cone starts from the current context, looks its cache up in
 * one static table and adds a cache when none matches. An image map then goes through lookup,
 * upload with mipmaps and the final bind, while a cone's texels are computed from its two angles.
 * One clock stamps caches and entries alike, and the lowest stamp picks what to replace.
 */
#include "render/gl/GLTextureCache.h"

#include "render/texture/TextureImage.h"
#include "scene/material/ImageMap.h"
#include "scene/ports/FloatImage.h"
#include "scene/ports/ImageCache.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace qx {

using namespace wgl;

namespace {

// Slots 0 to count - 1 are in use and stay packed. The clock is shared, so stamps of different
// caches can be compared.
struct Caches {
    TextureCache caches[kTextureCacheCount];
    int32_t count = 0;
    uint32_t clock = 0;
};

Caches& caches() {
    static Caches c;
    return c;
}

uint32_t nextStamp() {
    return ++caches().clock;
}

// The largest spot texture; its mipmap levels go down to 1 x 1.
constexpr int32_t kSpotSize = 128;
// Levels smaller than this are black: too coarse to show a cone.
constexpr int32_t kSmallestSpotLevel = 8;

bool isExtMapName(const std::string& name) {
    return name.rfind("|ExtMap", 0) == 0;
}

// Lookup and storage both cut names here, so a name of 300 characters still matches its stored
// 255. A null text becomes the empty string.
std::string cutName(const char* text) {
    std::string s = text != nullptr ? text : "";
    if (s.size() > TextureEntry::kNameMax) s.resize(TextureEntry::kNameMax);
    return s;
}

GLuint boundTexture() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return static_cast<GLuint>(bound);
}

// A path the image cache reads from the file system: host images are named with a leading "|".
bool namesFile(const std::string& path) {
    return !path.empty() && path[0] != '|';
}

TextureCache* currentCache() {
    HGLRC context = wglGetCurrentContext();
    if (context == nullptr) return nullptr;
    TextureCache* cache = findContextTextureCache(context);
    return cache != nullptr ? cache : newContextTextureCache(context);
}

} // namespace

TextureCache* findContextTextureCache(HGLRC context) {
    Caches& c = caches();
    const uint64_t serial = contextSerial(context);
    for (int32_t i = 0; i < c.count; ++i)
        if (c.caches[i].context == context && c.caches[i].contextSerial == serial) return &c.caches[i];
    return nullptr;
}

// Does not check for an existing cache of the context, so look first, as currentCache does.
// Pointers kept to a displaced cache refer to the new context's cache from then on.
TextureCache* newContextTextureCache(HGLRC context) {
    Caches& c = caches();
    TextureCache* cache = nullptr;
    if (c.count < kTextureCacheCount) {
        cache = &c.caches[c.count++];
    } else {
        cache = &c.caches[0];
        for (int32_t i = 1; i < kTextureCacheCount; ++i)
            if (c.caches[i].useStamp < cache->useStamp) cache = &c.caches[i];
    }
    // The textures of a displaced cache belong to its old context: forgotten here, not deleted.
    *cache = TextureCache{};
    cache->context = context;
    cache->contextSerial = contextSerial(context);
    cache->useStamp = nextStamp();
    return cache;
}

int32_t textureCacheCount() {
    return caches().count;
}
void resetTextureCaches() {
    caches() = Caches{};
}

// A map with a path is matched by path alone, one with an empty path by its cut name. A hit stamps
// the cache but not the entry, which bindImageTexture does. The pointer goes into the cache's own
// array, so it is no longer good once the entry is reused or the caches move.
TextureEntry* TextureCache::findTexture(const ImageMap& map) {
    const char* spec = map.imageFileSpec();
    if (spec == nullptr) return nullptr;
    const bool byPath = spec[0] != '\0';
    const std::string name = cutName(map.name());
    for (int32_t i = 0; i < entryCount; ++i) {
        const TextureEntry& e = entries[i];
        if (byPath ? e.path == spec : e.name == name) {
            useStamp = nextStamp();
            return &entries[i];
        }
    }
    return nullptr;
}

TextureEntry* TextureCache::addTexture(const ImageMap& map) {
    const char* spec = map.imageFileSpec();
    if (spec == nullptr) return nullptr;
    TextureEntry* entry = nullptr;
    // A full cache reuses the entry with the lowest stamp together with its OpenGL texture name,
    // which the upload below fills again.
    if (entryCount == kEntries) {
        entry = &entries[0];
        for (int32_t i = 1; i < kEntries; ++i)
            if (entries[i].useStamp < entry->useStamp) entry = &entries[i];
    } else {
        entry = &entries[entryCount++];
        GLuint name = 0;
        glGenTextures(1, &name);
        entry->texture = name;
    }
    uploadImageTexture(*entry, map);
    useStamp = nextStamp();
    entry->name = cutName(map.name());
    entry->path = spec;
    entry->useStamp = useStamp;
    return entry;
}

// Two writes within one second can differ in the nanoseconds, and a file swapped for another of
// equal size and time in its device or inode. A file that stays missing keeps the default stamp
// and compares equal.
FileStamp fileStampOf(const char* path) {
    FileStamp stamp;
    struct stat st {};
    if (path == nullptr || stat(path, &st) != 0) return stamp;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    return stamp;
}

void uploadImageTexture(TextureEntry& entry, const ImageMap& map) {
    // Taken before the image is read: a file written meanwhile is seen as changed at the next bind.
    const char* source = map.imageFileSpec();
    entry.file = source != nullptr && namesFile(source) ? fileStampOf(source) : FileStamp{};
    if (entry.texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        entry.texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    ImageCache* cache = imageCache();
    const char* spec = map.imageFileSpec();
    FloatImage* image = cache != nullptr && spec != nullptr ? cache->findOrLoad(spec) : nullptr;
    int32_t width = 0, height = 0;
    if (image == nullptr || image->size(width, height) != 0 || width <= 0 || height <= 0) return;
    const bool alpha = image->hasAlpha();
    const int32_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
    // Values are clamped first, and adding 0.5 makes the cast round: 0.5 gives 127.5 + 0.5 = 128.
    auto toByte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // The texels are the image's own pixels. The renderer's images give them byte for byte; their filtered samples
    // would not: a texel there covers [i, i + 1), so a footprint around a pixel mixes it with its neighbours.
    const auto* texture = dynamic_cast<const TextureImage*>(image);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = bytes.data() + (static_cast<size_t>(y) * width + x) * channels;
            if (texture != nullptr) {
                texture->boxAverage(x, y, x, y, p);
                continue;
            }
            ColorRGBA c;
            image->sampleArea(x - 0.5, y - 0.5, x + 0.5, y + 0.5, c);
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
            if (alpha) p[3] = toByte(c.a);
        }
    const GLenum format = alpha ? GL_RGBA : GL_RGB;
    // The rows have no padding: 5 RGB pixels take 15 bytes, while OpenGL's default alignment of 4
    // would step 16 and shear the image. The pop gives the caller's settings back, also before the
    // throw below.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const GLint failed = gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), width, height, format,
                                           GL_UNSIGNED_BYTE, bytes.data());
    glPopClientAttrib();
    if (failed == GLU_OUT_OF_MEMORY) throw std::bad_alloc();
}

// Uploads in three cases: no entry yet, a host layer's entry whose texture was deleted, or a
// changed file. Otherwise it only binds, and skips that when the texture is already bound.
void bindImageTexture(const ImageMap& map) {
    TextureCache* cache = currentCache();
    if (cache == nullptr) return;
    bool fresh = false;
    TextureEntry* entry = cache->findTexture(map);
    if (entry == nullptr) {
        entry = cache->addTexture(map);
        if (entry == nullptr) return;
        fresh = true;
    } else if (entry->texture == 0 && isExtMapName(entry->name)) {
        uploadImageTexture(*entry, map);
        fresh = true;
    } else if (namesFile(entry->path) && fileStampOf(entry->path.c_str()) != entry->file) {
        // The file changed since its texture was made: the image cache may still hold the old pixels.
        if (ImageCache* images = imageCache()) images->clearFileImages();
        uploadImageTexture(*entry, map);
        fresh = true;
    }
    if (fresh || boundTexture() != entry->texture) glBindTexture(GL_TEXTURE_2D, entry->texture);
    // Without this stamp an entry in steady use would keep its age from the upload and be replaced
    // too early in a full cache.
    entry->useStamp = nextStamp();
    cache->useStamp = entry->useStamp;
}

// The entry keeps its name and path with texture 0, so the next bind finds it and uploads again
// without taking another slot.
void deleteExtMapTextures(HGLRC context) {
    TextureCache* cache = findContextTextureCache(context);
    if (cache == nullptr) return;
    // glDeleteTextures acts on the current context, where the same number could be another
    // texture, so for any other context the name is only forgotten.
    const bool current = wglGetCurrentContext() == context;
    for (int32_t i = 0; i < cache->entryCount; ++i) {
        TextureEntry& e = cache->entries[i];
        if (!isExtMapName(e.name) || e.texture == 0) continue;
        if (current) {
            GLuint name = e.texture;
            glDeleteTextures(1, &name);
        }
        e.texture = 0;
    }
}

void deleteContextTextures(HGLRC context) {
    Caches& c = caches();
    const uint64_t serial = contextSerial(context);
    for (int32_t i = 0; i < c.count; ++i) {
        if (c.caches[i].context != context || c.caches[i].contextSerial != serial) continue;
        if (wglGetCurrentContext() == context) {
            TextureCache& cache = c.caches[i];
            for (int32_t k = 0; k < cache.entryCount; ++k) {
                GLuint name = cache.entries[k].texture;
                if (name != 0) glDeleteTextures(1, &name);
            }
            for (SpotTexture& s : cache.spots) {
                GLuint name = s.texture;
                if (s.valid && name != 0) glDeleteTextures(1, &name);
            }
        }
        // Closing the gap keeps the used slots packed, but pointers to this cache or later ones no
        // longer refer to the same context.
        for (int32_t k = i; k + 1 < c.count; ++k) c.caches[k] = c.caches[k + 1];
        c.caches[--c.count] = TextureCache{};
        return;
    }
}

// The texture's border lies at the tangent of the returned angle. For size 128 and 45 degrees this
// is atan(64 / 62), about 45.9 degrees. Sizes up to 5 return the angle itself, since half - 2
// would be zero or negative.
double spotTextureAngle(double outerAngle, int32_t size) {
    const int32_t half = size / 2;
    if (half <= 2) return outerAngle;
    return std::atan(half * std::tan(outerAngle) / (half - 2));
}

// Maps the texel centre to -1 .. 1 and turns its distance from the middle into an angle from the
// cone's axis. The cubic smooths both ends of the fade: v = 0.5 stays 0.5 and is truncated to
// level 127, v = 0.25 becomes 0.15625 and level 39.
uint8_t spotTexel(int32_t column, int32_t row, int32_t n, double innerAngle, double outerAngle) {
    if (n < kSmallestSpotLevel) return 0;
    const double a = spotTextureAngle(outerAngle, n);
    const double x = 2.0 * (column + 0.5) / n - 1.0;
    const double y = 2.0 * (row + 0.5) / n - 1.0;
    const double theta = std::atan(std::sqrt(x * x + y * y) * std::tan(a));
    double v;
    // Testing the outer angle first keeps equal angles from reaching the division by their
    // difference.
    if (theta >= outerAngle)
        v = 0;
    else if (theta <= innerAngle)
        v = 1;
    else
        v = 1 - (theta - innerAngle) / (outerAngle - innerAngle);
    return static_cast<uint8_t>(255.0 * (3 * v * v - 2 * v * v * v));
}

void prepareSpotTexture(int32_t lightNumber, double innerAngle, double outerAngle) {
    if (lightNumber < 0 || lightNumber >= TextureCache::kSpots) return;
    TextureCache* cache = currentCache();
    if (cache == nullptr) return;
    SpotTexture& spot = cache->spots[lightNumber];
    const float inner = static_cast<float>(innerAngle), outer = static_cast<float>(outerAngle);
    // Both sides are floats cast from the doubles. Comparing the stored floats with the doubles
    // would find an angle such as 0.1 changed at each call. This return binds nothing, so drawing
    // still needs bindSpotTexture.
    if (spot.valid && spot.innerAngle == inner && spot.outerAngle == outer) return;
    if (!spot.valid) {
        GLuint name = 0;
        glGenTextures(1, &name);
        spot.texture = name;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        spot.valid = true;
    } else {
        glBindTexture(GL_TEXTURE_2D, spot.texture);
    }
    std::vector<uint8_t> texels(static_cast<size_t>(kSpotSize) * kSpotSize);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    int32_t level = 0;
    // Eight levels, 128 down to 1, complete the chain that the mipmap filter needs; spotTexel
    // makes the levels 4, 2 and 1 black.
    for (int32_t n = kSpotSize; n >= 1; n /= 2, ++level) {
        for (int32_t r = 0; r < n; ++r)
            for (int32_t c = 0; c < n; ++c)
                texels[static_cast<size_t>(r) * n + c] = spotTexel(c, r, n, innerAngle, outerAngle);
        glTexImage2D(GL_TEXTURE_2D, level, GL_LUMINANCE, n, n, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    }
    glPopClientAttrib();
    spot.innerAngle = inner;
    spot.outerAngle = outer;
}

void bindSpotTexture(int32_t lightNumber) {
    if (lightNumber < 0 || lightNumber >= TextureCache::kSpots) return;
    // Only looks up: a context without a cache has no cone to bind, so none is made here.
    TextureCache* cache = findContextTextureCache(wglGetCurrentContext());
    if (cache == nullptr || !cache->spots[lightNumber].valid) return;
    if (boundTexture() != cache->spots[lightNumber].texture)
        glBindTexture(GL_TEXTURE_2D, cache->spots[lightNumber].texture);
}

} // namespace qx
