// The plug-in property list: what the host learns about the module before it calls it (kind, name, category,
// entry point, versions, global flags, match name). Its values and those global setup returns must agree.
// The module carries it as one byte image.
#pragma once

#include <cstdint>

namespace qx {

// The property list's resource id.
constexpr int32_t kPiPLResourceId = 16000;

struct ByteImage {
    const uint8_t* bytes;
    int32_t size;
};

ByteImage piplImage();

} // namespace qx
