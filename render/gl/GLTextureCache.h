// GLTextureCache: the textures of image maps and the spot-light cone textures, uploaded once per OpenGL context and
// kept in one of six per-context caches of 64 named textures. The least recently used entry (or cache) is taken
// over when they are full. Textures of host layers ("|ExtMap" names) are thrown away after Hi-Quality frames, since
// a layer's pixels change with the frame; textures of files stay for the next frame and are made again only when
// their file changed (its size, change time or identity).
//
//   bindImageTexture(map);                       // uploads on first use in the current context, then binds
//   prepareSpotTexture(light, inner, outer);     // the cone texture of OpenGL light number `light`
//   deleteContextTextures(context);              // when the context goes
//
// Every operation works on the context current at the time of the call. Host thread only.
#pragma once

#include "platform/gl/Wgl.h"

#include <cstdint>
#include <string>

namespace qx {

class ImageMap;

// What an image file looked like when a texture was made from it: size, change time and identity. A file that cannot
// be read has size -1.
struct FileStamp {
    int64_t size = -1;
    int64_t seconds = 0, nanoseconds = 0;
    uint64_t device = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp fileStampOf(const char* path);

struct TextureEntry {
    // Names are kept to 255 characters.
    static constexpr size_t kNameMax = 255;
    std::string name;
    std::string path;
    uint32_t useStamp = 0;
    // 0: deleted, uploaded again on the next use.
    uint32_t texture = 0;
    // The file the texture was made from, for a path naming a file (not a host image): a texture whose file changed
    // since is uploaded again when it is bound.
    FileStamp file;
};

struct SpotTexture {
    float innerAngle = 0;
    float outerAngle = 0;
    bool valid = false;
    uint32_t texture = 0;
};

struct TextureCache {
    static constexpr int32_t kEntries = 64;
    static constexpr int32_t kSpots = 8;

    TextureEntry entries[kEntries];
    int32_t entryCount = 0;
    SpotTexture spots[kSpots];
    uint32_t useStamp = 0;
    wgl::HGLRC context = nullptr;
    // The context's serial: a later context with the handle of a deleted one does not inherit its textures.
    uint64_t contextSerial = 0;

    TextureEntry* findTexture(const ImageMap& map);
    TextureEntry* addTexture(const ImageMap& map);
};

// Six caches: one per context that draws textures at a time (viewer, lights preview, draft, off-screen,
// Hi-Quality targets).
constexpr int32_t kTextureCacheCount = 6;

// The context must be live (its serial is read).
TextureCache* findContextTextureCache(wgl::HGLRC context);
TextureCache* newContextTextureCache(wgl::HGLRC context);
int32_t textureCacheCount();
// Tests: forgets every cache (the textures go with their contexts).
void resetTextureCaches();

// Binds the map's texture in the current context, uploading it first when needed: when the context has none, or when
// the image file changed since it was made (the image cache's file images are then read again). Maps without an
// image file bind nothing.
void bindImageTexture(const ImageMap& map);
void uploadImageTexture(TextureEntry& entry, const ImageMap& map);
void deleteExtMapTextures(wgl::HGLRC context);
// Deletes the cache of the context (its textures too, when that context is current).
void deleteContextTextures(wgl::HGLRC context);

// The cone angle that a spot texture of that size covers so that the outer cone ends two texels inside its border.
double spotTextureAngle(double outerAngle, int32_t size);
// Builds the cone texture of OpenGL light lightNumber (radians) unless it is there with exactly these angles.
void prepareSpotTexture(int32_t lightNumber, double innerAngle, double outerAngle);
void bindSpotTexture(int32_t lightNumber);
// The texel level (0 .. 255) of texel (column, row) of an n x n level of a spot texture.
uint8_t spotTexel(int32_t column, int32_t row, int32_t n, double innerAngle, double outerAngle);

} // namespace qx
