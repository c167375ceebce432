// Fuzz target: project text read by the project document from a file (with the missing-image search) and from a
// host memory handle, with bins whose swatches read their own blocks. Whatever the text, reading must end with a
// result, never a crash, and the document must then write itself whole into a handle.
#include "fuzz/PlainSchedule.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/member/MemberClassTable.h"
#include "scene/project/QuendSceneManager.h"

#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/project/ProjectFakes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class QuietUi : public qx::test::ScriptedUi {
public:
    void showMessageBox(const char*) override {}
};

void writeBack(qx::QuendSceneManager& doc, qx::test::FakeHostHandles& handles) {
    qx::HostHandle out = handles.make(1000);
    // any outcome will do: the target looks for faults, not results
    (void)doc.writeToHandle(handles, out, 8, true, true);
}

// The file every input is written to, read back by its path as the project document reads a file: a memory file
// made once, written over by each input, so an input pays for its bytes and not for making and deleting a file, and
// nothing is left behind however the process ends.
int gProjectFile = -1;
std::string gProjectPath;

bool writeProjectFile(const std::string& text) {
    if (::ftruncate(gProjectFile, 0) != 0) return false;
    return ::pwrite(gProjectFile, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gProjectFile = ::memfd_create("qx-fuzz-project", MFD_CLOEXEC);
    if (gProjectFile < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    gProjectPath = "/proc/self/fd/" + std::to_string(gProjectFile);
    return qxfuzz::preferPlainSchedule(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qx::resetMemberClasses();
    qx::resetProjectState();
    qx::test::FakeApplication app;
    QuietUi ui;
    qx::setCurrentApplication(&app);
    qx::setUiServices(&ui);
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        qx::test::FakeHostHandles handles;
        qx::QuendSceneManager doc;
        app.doc = &doc;
        qx::HostHandle in = handles.make(text);
        // any outcome will do: the target looks for faults, not results
        (void)doc.loadFromHandle(handles, in, true, 0, false);
        writeBack(doc, handles);
        doc.clear();
    }
    {
        const bool written = writeProjectFile(text);
        qx::test::FakeHostHandles handles;
        qx::QuendSceneManager doc;
        app.doc = &doc;
        qx::DiskFile file(gProjectPath.c_str());
        if (written && file.openRead() == 0) doc.loadFile(file, true);
        writeBack(doc, handles);
    }
    app.doc = nullptr;
    qx::setCurrentApplication(nullptr);
    qx::setUiServices(nullptr);
    return 0;
}
