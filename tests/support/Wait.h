#pragma once

#include <gtest/gtest.h>

#include <QTest>

// Waits, running events, until `condition` holds, and fails the test when it does not within
// `timeoutMs`. QTRY_VERIFY and QTRY_COMPARE record their failure only inside QTest's own runner:
// under GoogleTest they return from the test quietly, so tests here wait with this instead.
#define WAIT_FOR(condition, timeoutMs)                                         \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, (timeoutMs))) \
        << "still false after " << (timeoutMs) << " ms: " #condition
