// Comparing a window with a checked-in picture a person has looked at. QX_WRITE_GOLDENS=<folder> writes the window's
// picture there first, for looking at and checking in.
#pragma once

#include "platform/win32/Snapshot.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qx::test {

inline void expectLooksLikeGolden(win32::HWND window, const std::string& name) {
    win32::Image shot = win32::snapshot(window);
    if (const char* dir = std::getenv("QX_WRITE_GOLDENS")) {
        EXPECT_TRUE(win32::writePng(std::string(dir) + "/" + name, shot));
    }
    win32::Image golden;
    std::string error;
    ASSERT_TRUE(win32::readPng(std::string(QX_TEST_DATA) + "/bins/" + name, golden, error)) << error;
    win32::ImageDifference d = win32::compareImages(shot, golden);
    EXPECT_TRUE(d.sameSize) << name;
    EXPECT_LE(d.largestChannelDifference, 48) << name;
    EXPECT_LE(d.differingPixels, shot.width * shot.height / 100) << name;
}

} // namespace qx::test
