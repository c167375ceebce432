// Linked into the test programs that run windows: a modal entry their scripts do not answer fails the test by name,
// where a program at a display would let a person answer it.
#include "platform/win32/InputDriver.h"

namespace {

const bool kStrict = [] {
    win32::driver::setStrictModals(true);
    return true;
}();

} // namespace
