/*
 * Finds texture images by comparing names one after another and reads a file when no stored image
 * matches. findOrLoad is the entry point: it sends "|" names to the named images and other names
 * to the file images, calling load on a miss. The cache owns the images, so a returned pointer
 * lasts until its image is cleared, replaced or evicted.
 */
#include "render/texture/TextureImageCache.h"

#include "scene/core/SystemErrors.h"
#include "scene/core/Diagnostics.h"

#include <cstring>
#include <new>

namespace qx {

std::unique_ptr<TextureImage> TextureImageCache::load(const char* name) {
    ++loadCount_;
    std::unique_ptr<TextureImage> image;
    try {
        image = std::make_unique<TextureImage>(name);
    } catch (const std::bad_alloc&) {
        // Passed on so that findOrLoad can evict an image and try again; turning it into a missing
        // texture would make a passing shortage permanent.
        throw;
    } catch (...) {
        // The Targa reader's failure code, or a pixel layout no image holds: the file is no usable texture.
        image.reset();
    }
    if (image == nullptr || !image->hasTable()) {
        diagOut("Texture image %s is missing or cannot be read; it is left out of the render.\n", name);
        // Two nulls select the constructor that takes an image, which leaves the table empty.
        auto missing = std::make_unique<TextureImage>(nullptr, nullptr);
        missing->setName(name);
        return missing;
    }
    return image;
}

TextureImage* TextureImageCache::findOrLoad(const char* name) {
    if (name == nullptr) return nullptr;
    if (name[0] == '|') {
        for (const auto& image : namedImages_)
            if (std::strcmp(image->name(), name) == 0) return image.get();
        return currentImage_.get();
    }
    for (const auto& image : fileImages_)
        if (std::strcmp(image->name(), name) == 0) return image.get();
    for (;;) {
        try {
            fileImages_.push_back(load(name));
            return fileImages_.back().get();
        } catch (const std::bad_alloc&) {
            // Memory for this image may be found by giving up the oldest one.
            if (fileImages_.empty()) throw;
            // Each failed attempt removes one image, so the loop must end. Pointers handed out
            // earlier for the evicted image become invalid.
            fileImages_.erase(fileImages_.begin());
        }
    }
}

void TextureImageCache::clearFileImages() {
    fileImages_.clear();
}

void TextureImageCache::clearNamedImages() {
    namedImages_.clear();
}

void TextureImageCache::addNamedImage(std::unique_ptr<TextureImage> image) {
    if (image != nullptr) namedImages_.push_back(std::move(image));
}

void TextureImageCache::setCurrentImage(std::unique_ptr<TextureImage> image) {
    currentImage_ = std::move(image);
}

void TextureImageCache::reset(int32_t) {
    clearFileImages();
}

void TextureImageCache::clearAll() {
    clearFileImages();
    clearNamedImages();
    currentImage_.reset();
    loadCount_ = 0;
}

TextureImageCache& textureImageCache() {
    static TextureImageCache cache;
    return cache;
}

void installImageCache() {
    setImageCache(&textureImageCache());
}

} // namespace qx
