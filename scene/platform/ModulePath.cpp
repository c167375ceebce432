#include "scene/platform/ModulePath.h"

#include <cstring>
#include <dlfcn.h>

namespace qx {

namespace {

bool describeSelf(Dl_info& info) {
    // Any address inside this module will do; this function's own is at hand.
    return ::dladdr(reinterpret_cast<void*>(&describeSelf), &info) != 0;
}

} // namespace

int32_t loadedModulePath(char* out, int32_t size) {
    Dl_info info{};
    if (!describeSelf(info) || !info.dli_fname || size < 1) return -1;
    size_t n = std::strlen(info.dli_fname);
    if (n == 0 || n >= static_cast<size_t>(size)) return -1;
    std::memcpy(out, info.dli_fname, n + 1);
    return 0;
}

void* moduleHandle() {
    Dl_info info{};
    if (!describeSelf(info)) return nullptr;
    return info.dli_fbase;
}

} // namespace qx
