// Numbers read from what is typed or pasted into fields: the leading integer and floating-point readers over
// arbitrary text, which must answer finite values or nothing.
#include "kt/controls/TextNumbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int32_t integer = 0;
    (void)qx::leadingInt(text.c_str(), integer);
    double real = 0.0;
    if (qx::leadingDouble(text.c_str(), real) && !std::isfinite(real)) std::abort();
    float single = 0.0f;
    if (qx::leadingFloat(text.c_str(), single) && !std::isfinite(single)) std::abort();
    return 0;
}
