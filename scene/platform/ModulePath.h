// The loaded module (shared object or program) that holds this code: its file path and its load address.
#pragma once

#include <cstdint>

namespace qx {

// 0 with the path in out (cut never: -1 when it does not fit), or -1 when the system cannot tell.
[[nodiscard]] int32_t loadedModulePath(char* out, int32_t size);

// The module's base address (what its resources are found by); null when the system cannot tell.
void* moduleHandle();

} // namespace qx
