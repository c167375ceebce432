// TextureImageCache: the process's store of texture images, installed as the scene model's image cache. It holds
// images read from files (loaded on first use and kept until cleared), named images the host glue installs for the
// composition's layers (names beginning with "|"), and one current image answered when a "|" name is not found.
//
//   installImageCache();                                   // at start-up, before the first render
//   textureImageCache().addNamedImage(std::move(layer));   // the cache owns what it is given
//   FloatImage* img = imageCache()->findOrLoad("maps/stone.tga");
//
// A file that is missing, unreadable or refused becomes a missing texture: a diagnostic, then an empty texture kept
// under the requested name, so it is not read again on every lookup and the render goes on without it. Only a real
// allocation failure evicts the oldest file image and retries, and raises once nothing is left to evict.
#pragma once

#include "render/texture/TextureImage.h"
#include "scene/ports/ImageCache.h"

#include <memory>
#include <vector>

namespace qx {

class TextureImageCache final : public ImageCache {
public:
    // The image of that name, or null; a missing file answers its empty texture (size -1).
    TextureImage* findOrLoad(const char* name) override;
    void clearFileImages() override;
    void clearNamedImages() override;
    void addNamedImage(std::unique_ptr<TextureImage> image);
    // Replaces the current image; null leaves none.
    void setCurrentImage(std::unique_ptr<TextureImage> image);
    // Drops the file images; the argument plays no part.
    void reset(int32_t ignored = 0);
    // Also forgets the named and current images: the state a freshly loaded module starts in.
    void clearAll();

    size_t fileImageCount() const { return fileImages_.size(); }
    size_t namedImageCount() const { return namedImages_.size(); }
    TextureImage* currentImage() const { return currentImage_.get(); }
    // How many files have been read so far (successfully or not); tests see reloads by it.
    int64_t loadCount() const { return loadCount_; }

private:
    std::unique_ptr<TextureImage> load(const char* name);

    std::vector<std::unique_ptr<TextureImage>> fileImages_;
    std::vector<std::unique_ptr<TextureImage>> namedImages_;
    std::unique_ptr<TextureImage> currentImage_;
    int64_t loadCount_ = 0;
};

// The process's texture cache (made on first use, emptied by clearAll).
TextureImageCache& textureImageCache();
// Installs the process's texture cache as the scene model's image cache.
void installImageCache();

} // namespace qx
