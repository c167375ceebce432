// eBaseError: the failure of an image operation asked for a pixel layout that does not exist (a channel and bit
// combination no kind of image holds). It crosses subsystem borders like the allocation failure and is reported to
// the user the same way.
//
//   throw eBaseError{eBaseError::kBadPixelLayout};
#pragma once

#include <cstdint>

namespace qx {

struct eBaseError {
    static constexpr int32_t kBadPixelLayout = 101;
    int32_t code = 0;
};

} // namespace qx
