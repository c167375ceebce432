// Scene text in host memory handles (sequence data from host project files): tokenizer and keyword dispatch over
// arbitrary bytes, read from offset 0 and from offset 8 as the sequence data is.
#include "fuzz/SceneTextFuzz.h"
#include "scene/io/HandleSceneStream.h"
#include "tests/scene/io/FakeHostHandles.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::test::FakeHostHandles host;
    // The exact size, so that reading past the end is caught by the address sanitizer.
    qx::HostHandle h = host.make(std::string(reinterpret_cast<const char*>(data), size));
    for (int32_t offset : {0, 8}) {
        qx::HandleSceneStream s(nullptr, host);
        s.pop();
        if (s.setInput(h, offset) == 0) qx::fuzz::readTree(s);
    }
    return 0;
}
