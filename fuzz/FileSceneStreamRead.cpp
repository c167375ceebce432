// Scene text files: the chunked tokenizer, typed readers and keyword dispatch over arbitrary bytes.
#include "fuzz/SceneTextFuzz.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileSceneStream.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fd = ::memfd_create("scene-text", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        qx::DiskFile file(path.c_str());
        if (file.openRead() == 0) {
            qx::FileSceneStream s(nullptr);
            s.pop();
            (void)s.setInput(&file); // refused only for a null file
            qx::fuzz::readTree(s);
        }
    }
    ::close(fd);
    return 0;
}
