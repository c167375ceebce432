// The exceptions that cross subsystem borders besides the standard allocation failure: an internal error of the
// system (a damaged structure, a missing built-in) and an image-layout error of the image buffers. Only the host
// entry point, the Set-Up run and the frame render catch them; each turns the code into the user's message.
//
//     throw qx::eQuendError{qx::kErrorMissingDefaultCamera};
#pragma once

#include <cstdint>

namespace qx {

struct eQuendError {
    int32_t code;
};

// An image operation asked for a pixel layout that no kind of image holds.
struct eBaseError {
    static constexpr int32_t kBadPixelLayout = 101;
    int32_t code = 0;
};

// Internal error codes raised by the host glue.
// The scene has no "dflt_cam" to render or sync through.
constexpr int32_t kErrorMissingDefaultCamera = 201;
// The scene has no "defaultObjXStyle" for a new object.
constexpr int32_t kErrorMissingDefaultStyle = 202;
// The Set-Up window is not part of this build yet.
constexpr int32_t kErrorSetupUnavailable = 210;

} // namespace qx
