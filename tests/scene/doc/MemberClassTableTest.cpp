#include "scene/doc/MemberClassTable.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(MemberClassTable, RegisterFindReplaceAndReset) {
    resetMemberClasses();
    EXPECT_EQ(findMemberClass("Widget"), nullptr);
    MemberClass widget;
    widget.className = "Widget";
    widget.kind = 7;
    widget.defaultNameFormat = "widget%d";
    registerMemberClass(widget);
    ASSERT_NE(findMemberClass("Widget"), nullptr);
    EXPECT_EQ(findMemberClass("Widget")->kind, 7);
    EXPECT_EQ(findMemberClass("widget"), nullptr); // class names match exactly
    EXPECT_EQ(findMemberClass(nullptr), nullptr);

    widget.kind = 5;
    registerMemberClass(widget);
    EXPECT_EQ(findMemberClass("Widget")->kind, 5);

    resetMemberClasses();
    EXPECT_EQ(findMemberClass("Widget"), nullptr);
}

TEST(MemberClassTable, DefaultNameCounterIsSharedAndResets) {
    resetMemberClasses();
    EXPECT_EQ(nextDefaultNameNumber(), 1);
    EXPECT_EQ(nextDefaultNameNumber(), 2);
    resetMemberClasses();
    EXPECT_EQ(nextDefaultNameNumber(), 1);
    resetMemberClasses();
}

} // namespace
} // namespace qx
