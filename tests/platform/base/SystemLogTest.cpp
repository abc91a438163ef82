#include <gtest/gtest.h>
#include <unistd.h>

#include <QStringList>

#include "mock/FakeLog.h"
#include "platform/base/Services.h"
#include "platform/base/System.h"

namespace {

// Outside text with line breaks and terminal controls, as a hostile feed's error could carry.
const QString kHostile =
    QStringLiteral("Update check failed: encoding \"x\nKelvaro[1]: forged\r\n") + QChar(0x1B) +
    QStringLiteral("[2J") + QChar(0x2028) + QChar(0x85) + QStringLiteral("\tend");
const QString kEscaped = QStringLiteral(
    "Update check failed: encoding \"x\\nKelvaro[1]: forged\\r\\n\\u001b[2J\\u2028\\u0085\\tend");

TEST(SystemLog, EachCallIsOneLineWithControlsEscaped) {
    FakeLog log;
    {
        const rb::Services services{.log = &log};
        const rb::ScopedServices scope(services);
        rb::System::DebugLog(kHostile);
        rb::System::DebugLog(QStringLiteral("Grüße, C:\\Pfad"));  // plain text stays as it is
    }
    EXPECT_EQ(log.lines, (QStringList{kEscaped, QStringLiteral("Grüße, C:\\Pfad")}));
}

// The system log echoes to standard error; that copy is one line too.
TEST(SystemLog, SystemLogCopyIsOneLine) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int savedStderr = ::dup(STDERR_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    rb::System::DebugLog(kHostile);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    ::close(pipeFds[1]);
    QByteArray written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    ::close(pipeFds[0]);
    EXPECT_EQ(written.count('\n'), 1) << written.constData();
    EXPECT_TRUE(written.endsWith(kEscaped.toUtf8() + '\n')) << written.constData();
}

}  // namespace
