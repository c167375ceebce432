// Fuzz target: the scene text of materials, image maps and image files (values, map names, thumbnails in both
// forms, the older map form) read into members of a small scene, with and without the Mac-file flag. Whatever the
// text, reading must end without touching memory it does not own, and every member must write itself again.
#include "scene/material/ImageFile.h"
#include "scene/material/ImageMap.h"
#include "scene/material/MaterialX.h"
#include "scene/material/ThumbnailModes.h"
#include "tests/scene/material/MaterialTestSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    qx::setMacFileFlag(size > 0 && (data[0] & 1) != 0);
    qx::test::MaterialScene scene;
    auto* file = new qx::ImageFile(&scene, "ImageFile1");
    auto* map = new qx::ImageMap(&scene, "map");
    auto* material = new qx::MaterialX(&scene, "mat");
    new qx::test::Thing(&scene, "thing");
    map->setImageFileName("ImageFile1");
    for (qx::Serializable* member : {static_cast<qx::Serializable*>(file), static_cast<qx::Serializable*>(map),
                                     static_cast<qx::Serializable*>(material)}) {
        qx::test::ByteSceneStream in(nullptr, input);
        in.pop();
        for (int32_t commands = 0; in.canRead() && commands < 10000; ++commands)
            if (in.runCommandLoop(*member) != 0) break;
    }
    for (int32_t mode : {0, 1}) {
        qx::setThumbnailSaveMode(mode);
        for (qx::Serializable* member : {static_cast<qx::Serializable*>(file), static_cast<qx::Serializable*>(map),
                                         static_cast<qx::Serializable*>(material)})
            qx::test::textOf(*member);
    }
    qx::resetThumbnailModes();
    return 0;
}
