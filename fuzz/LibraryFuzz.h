// What the bin library fuzz targets share: the input bytes as a file a manager can open, the alerts a load may raise
// answered from the input, and the load itself, which must take nothing from a file it could not read.
//
//     qx::fuzz::withInputFile("kdi", data, size, [&](const char* path) {
//         qx::fuzz::answerClashes(data, size);
//         qx::fuzz::loadOrTrap(manager, scene, path, 0);
//     });
#pragma once

#include "kt/window/ModalLoop.h"
#include "platform/win32/InputDriver.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qx::fuzz {

// Runs body on a temporary file ("/tmp/qx-fuzz-<tag>-…") holding the bytes, with diagnostics captured; nothing runs
// when the file could not be written whole. The file goes afterwards.
template <class Body>
void withInputFile(const char* tag, const uint8_t* data, size_t size, Body body) {
    std::string pattern = std::string("/tmp/qx-fuzz-") + tag + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return;
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (written) {
        DiagnosticsCapture quiet;
        body(static_cast<const char*>(path.data()));
    }
    std::remove(path.data());
}

// Names of a library may clash among themselves; each load asks at most two questions, answered as the first byte
// says (replace, rename or ignore).
inline void answerClashes(const uint8_t* data, size_t size) {
    const win32::LONG_PTR button = size > 0 ? 1 + data[0] % 3 : 2;
    while (win32::driver::scriptStepsLeft() < 2) {
        win32::driver::expectModal(win32::driver::ModalKind::Dialog, [button](const win32::driver::ModalEntry&) {
            // The third button of the alert has a control id of its own.
            return button == 3 ? static_cast<win32::LONG_PTR>(kAlertButton3Id) : button;
        });
    }
}

// Loads the file at path into target; a failed read that changed the bin's count of before traps.
template <class Manager>
void loadOrTrap(Manager& manager, SceneX& target, const char* path, int32_t before) {
    DiskFile file(path);
    if (file.openRead() != 0) return;
    const int32_t result = manager.loadLibraryInto(target, file, false);
    file.close();
    if (result != 0 && manager.bin().count() != before) __builtin_trap();
}

} // namespace qx::fuzz
