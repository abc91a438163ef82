/*
 * Checks that service scopes nest: a ServicesLayer starts from the services already current, and
 * overriding one member inside it affects only that scope. Leaving each scope restores what was
 * current before.
 */
#include <gtest/gtest.h>

#include "mock/FakeServices.h"
#include "platform/base/MainBundle.h"
#include "platform/base/Services.h"
#include "platform/base/System.h"

namespace {

TEST(ServicesTest, ScopesNestAndRestoreWhatWasInstalledBefore) {
    const QString realExecutable = rb::ExecutablePath();
    // Outside any scope no log is installed; the end of the test checks that this state and the
    // real executable path come back.
    ASSERT_EQ(rb::CurrentServices().log, nullptr);
    {
        FakeServices outer;
        outer.services.executablePath = QStringLiteral("/outer/Kelvaro");
        rb::System::DebugLog(QStringLiteral("one"));
        {
            ServicesLayer inner;  // starts as a copy of the outer services
            EXPECT_EQ(rb::ExecutablePath(), QStringLiteral("/outer/Kelvaro"));
            FakeLog innerLog;
            inner.services.log = &innerLog;
            rb::System::DebugLog(QStringLiteral("two"));
            EXPECT_EQ(innerLog.lines, QStringList{QStringLiteral("two")});
        }
        rb::System::DebugLog(QStringLiteral("three"));
        EXPECT_EQ(outer.log.lines, (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
        EXPECT_EQ(&rb::CurrentServices(), &outer.services);
    }
    EXPECT_EQ(rb::CurrentServices().log, nullptr);
    EXPECT_EQ(rb::ExecutablePath(), realExecutable);
}

}  // namespace
