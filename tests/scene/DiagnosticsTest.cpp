/*
 * Checks that text sent through diagOut and diagErr goes to the innermost live capture or
 * silencer, and that the one around it receives text again once the inner object leaves its scope.
 */
#include "scene/core/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

TEST(Diagnostics, CaptureCollectsBothChannelsInOrderAndRestoresThePreviousSink) {
    DiagnosticsCapture outer;
    diagOut("outer %d\n", 1);
    {
        DiagnosticsCapture inner;
        diagOut("a %s\n", "x");
        diagErr("b\n");
        EXPECT_EQ(inner.text(), "a x\nb\n");
        EXPECT_EQ(inner.output(), "a x\n");
        EXPECT_EQ(inner.errors(), "b\n");
    }
    diagErr("outer %d\n", 2);
    EXPECT_EQ(outer.text(), "outer 1\nouter 2\n");
}

TEST(Diagnostics, LongTextsAreWrittenWhole) {
    DiagnosticsCapture capture;
    // At 5000 characters the name would expose a formatter that cuts its text at a smaller fixed
    // buffer.
    std::string longName(5000, 'n');
    diagOut("profile '%s' not found.\n", longName.c_str());
    EXPECT_EQ(capture.output(), "profile '" + longName + "' not found.\n");
}

TEST(Diagnostics, SilencerDropsTextsOnlyWhileItLives) {
    DiagnosticsCapture outer;
    {
        DiagnosticsSilencer quiet;
        diagOut("dropped\n");
    }
    diagOut("kept\n");
    EXPECT_EQ(outer.text(), "kept\n");
}

} // namespace
} // namespace qx
