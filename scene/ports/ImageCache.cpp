/*
 * Holds the process-wide pointer unowned; returning the old one lets a caller restore it.
 */
#include "scene/ports/ImageCache.h"

namespace qx {

namespace {

ImageCache* gImageCache = nullptr;

} // namespace

ImageCache* imageCache() {
    return gImageCache;
}

ImageCache* setImageCache(ImageCache* cache) {
    ImageCache* old = gImageCache;
    gImageCache = cache;
    return old;
}

} // namespace qx
