#include "reporting/ReporterMode.h"

#include <errno.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstring>

#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/os/CrashKitMBS.h"
#include "platform/os/LinuxSystemInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "reporting/BugReporter.h"
#include "reporting/CrashLauncher.h"

namespace crashreporter {

namespace {

QStringList ReadStack() {
    QStringList stack;
    // Only the crashed process's pipe; anything else on that number is not ours to read.
    struct stat info {};
    if (fstat(kStackFd, &info) != 0 || !S_ISFIFO(info.st_mode)) return stack;
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(kStackFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    close(kStackFd);
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) stack << rb::ReadableFrame(line);
    return stack;
}

// Tells the crashed process that the report window is up; from then on it waits without bound.
void TellWindowUp() {
    struct stat info {};
    if (fstat(kReadyFd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
    const char up = 'u';
    while (write(kReadyFd, &up, 1) < 0 && errno == EINTR) {
    }
    close(kReadyFd);
}

// A window needs a display; a platform that draws into memory shows nobody anything.
bool DisplayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    if (!platform.isEmpty()) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace

std::optional<int> RunIfReporter(int& argc, char** argv, const MenuBarFactory& makeMenuBar) {
    if (argc != 3 || std::strcmp(argv[1], kReporterArgument) != 0) return std::nullopt;
    // The crashed process had them ignored, which this process took over through exec; caught
    // instead, so that what the reporter starts gets the default actions back.
    rb::SwallowOutsideSignals();
    // A failing reporter leaves no core file behind; the crashed process reports the failure.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const QString reason = QString::fromLocal8Bit(argv[2]);
    const QStringList stack = ReadStack();
    if (!DisplayAvailable()) return kNoDisplay;

    rb::RuntimeInit(argc, argv);
    int code = kShown;
    {
        rb::Application application;
        rb::RuntimeRegisterAppObject(&application);
        // The program's menu bar, so the form's fields have its editing commands.
        const std::unique_ptr<rb::MenuBar> menuBar = makeMenuBar ? makeMenuBar() : nullptr;
        application.SetMenuBar(menuBar.get());
        rb::AfterFirstPaint(TellWindowUp);
        // The details describe the crashed program, which waits until this process ends.
        rb::LinuxSystemInfo crashed(QStringLiteral("/"), {}, getppid());
        rb::Services services = rb::CurrentServices();
        services.systemInfo = &crashed;
        const rb::ScopedServices scope(services);
        try {
            BugReporter::ShowExceptionReporter(reason, QString(), stack);
        } catch (const rb::RuntimeException&) {
            code = kFailed;
        }
        rb::ReleaseWindows();
    }
    rb::RuntimeExit();
    return code;
}

}  // namespace crashreporter
