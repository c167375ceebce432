// Copy modes read in test failure messages by their names, so a failing row of a table of modes says which mode.
#pragma once

#include "scene/member/CopyMode.h"

#include <ostream>

namespace qx {

inline std::ostream& operator<<(std::ostream& out, CopyMode mode) {
    static const char* const kNames[] = {"kOverwrite", "kReuse", "kCopyAnew", "kCopy", "kRestore", "kSnapshot"};
    const auto i = static_cast<int32_t>(mode);
    if (i >= 0 && i < 6) return out << "CopyMode::" << kNames[i];
    return out << "CopyMode(" << i << ")";
}

} // namespace qx
