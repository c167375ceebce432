// ImageCache: where image maps find the pixels of their images. The renderer installs the process's cache; until
// it does, no image can be found and every map samples nothing.
//
// Names that begin with "|" are images the host supplies (layers of the composition, installed by the host glue
// before a full-quality render); any other name is a file path, loaded on first use and kept.
#pragma once

#include <cstdint>

namespace qx {

class FloatImage;

class ImageCache {
public:
    virtual ~ImageCache() = default;

    // The image of that name or path, or null. May raise the standard allocation exception when memory cannot be
    // found for a new image even after freeing the images already held.
    virtual FloatImage* findOrLoad(const char* name) = 0;
    // Delete every image loaded from a file / every named host image.
    virtual void clearFileImages() = 0;
    virtual void clearNamedImages() = 0;
};

// The process's cache, or null before one is installed. The cache is not owned here.
ImageCache* imageCache();
// Installs cache (null removes it) and returns the one it replaces; tests install small caches of their own.
ImageCache* setImageCache(ImageCache* cache);

} // namespace qx
