// Tables of cases: each case runs on its own, so a fatal failure (ASSERT_...) ends that case only and the cases after
// it still run and report, and every failure names the case it happened in.
//
//   eachCase(cases, [&](const Case& c) {
//       ASSERT_EQ(read(c.text), 0);   // ends this case only
//       EXPECT_EQ(value(), c.want);
//   });
#pragma once

#include <gtest/gtest.h>

#include <utility>

namespace qx::test {

template <class Cases, class Body>
void eachCase(Cases&& cases, Body&& body) {
    int index = 0;
    for (auto&& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << index++);
        body(c);
    }
}

} // namespace qx::test
