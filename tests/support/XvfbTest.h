#pragma once

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "support/Xvfb.h"

namespace testsupport {

// A test suite that drives programs on one private X server, started for the whole suite; its
// tests are skipped where Xvfb or xdotool is missing. A fixture's own SetUp calls this one first
// and returns when IsSkipped().
class XvfbTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        xvfb_ = new Xvfb();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        if (xvfb_ == nullptr) GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_FALSE(xvfb_->Display().isEmpty()) << "Xvfb did not start";
    }

    static inline Xvfb* xvfb_ = nullptr;
};

}  // namespace testsupport
