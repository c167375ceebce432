// Fuzz target: the project text of saved camera views (name, lens name, numbers) read into views the list makes for
// the project reader. Whatever the text, reading must end without touching memory it does not own, a name and a
// lens name must stay within their fields, and every view that joined must write itself again.
#include "bins/CameraViewList.h"
#include "tests/scene/io/MemorySceneStream.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    qx::CameraViewList list;
    for (int32_t block = 0; block < 2; ++block) {
        qx::QuendCameraView* reader = list.makeReaderView();
        qx::test::MemorySceneStream in(nullptr, input);
        in.pop();
        for (int32_t commands = 0; in.canRead() && commands < 10000; ++commands)
            if (in.runCommandLoop(*reader) != 0) break;
    }
    for (int32_t i = 0; i < list.count(); ++i) {
        qx::QuendCameraView* view = list.view(i);
        if (std::strlen(view->name) >= sizeof view->name || std::strlen(view->lensType) > 11) __builtin_trap();
        qx::test::MemorySceneStream out(nullptr);
        out.pop();
        (void)view->writeObject(out);
    }
    return 0;
}
