// Once the module has started, the busy cursor of long operations (imports, exports, renders) is the window layer's
// mouse pointer: the module's animation frames while the operation runs, then the arrow.
#include "tests/host/HostFixture.h"

#include "platform/win32/Constants.h"
#include "platform/win32/User.h"
#include "scene/platform/ModulePath.h"
#include "scene/platform/WaitCursor.h"

namespace qx::test {
namespace {

win32::HCURSOR shownCursor() {
    const win32::HCURSOR shown = win32::SetCursor(nullptr);
    win32::SetCursor(shown);
    return shown;
}

win32::HCURSOR moduleCursor(int32_t resourceId) {
    return win32::LoadCursorA(static_cast<win32::HINSTANCE>(moduleHandle()),
                              win32::MAKEINTRESOURCEA(static_cast<uintptr_t>(resourceId)));
}

TEST_F(HostTest, LongOperationsShowTheModulesBusyCursorThenTheArrow) {
    WaitCursor cursor(true);
    EXPECT_EQ(shownCursor(), moduleCursor(WaitCursor::kFirstFrame));
    cursor.step(1); // the first frame again
    cursor.step(1);
    EXPECT_EQ(shownCursor(), moduleCursor(WaitCursor::kFirstFrame + 1));
    WaitCursor::restoreArrowCursor();
    EXPECT_EQ(shownCursor(), win32::LoadCursorA(nullptr, win32::IDC_ARROW));
}

} // namespace
} // namespace qx::test
