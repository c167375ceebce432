// Fuzz target: project text read by the project document from a file (with the missing-image search) and from a
// host memory handle, with bins whose swatches read their own blocks. Whatever the text, reading must end with a
// result, never a crash, and the document must then write itself whole into a handle.
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/member/MemberClassTable.h"
#include "scene/project/QuendSceneManager.h"

#include "tests/scene/io/FakeHostHandles.h"
#include "tests/scene/project/ProjectFakes.h"

#include <cstdint>
#include <cstdio>
#include <string>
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

} // namespace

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
        static const std::string path = "/tmp/qx-fuzz-project-" + std::to_string(::getpid()) + ".ktp";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        qx::test::FakeHostHandles handles;
        qx::QuendSceneManager doc;
        app.doc = &doc;
        qx::DiskFile file(path.c_str());
        if (file.openRead() == 0) doc.loadFile(file, true);
        writeBack(doc, handles);
        (void)qx::deleteFile(path.c_str()); // any outcome will do: the target looks for faults, not results
    }
    app.doc = nullptr;
    qx::setCurrentApplication(nullptr);
    qx::setUiServices(nullptr);
    return 0;
}
