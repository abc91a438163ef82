// Scan stalls: how long the window does not answer while a scan runs on a troublesome volume.
// A 2 ms timer stands for the user's input; each of its firings is an answered event, and the
// longest gap between two is the longest time the window was frozen. A bare 10 ms timer, run
// as the scans run theirs, gives the machine's own gaps as the baseline. Goal: no gap beyond
// about 100 ms.
//
//   scan_stall_bench
//
// Cases (the application scan, offscreen, on a scratch volume each):
//   stuck file   five applications and one whose `file` run never answers (a stand-in `file`
//                first in PATH), with the tool's real limit
//   huge icns    one listed application whose .icns holds 64 pictures of 5000 x 5000 (about
//                6 MB), so its row's 16-pixel icon comes from that file
//   bad-crc icns three listed applications, each with its own copy of a 31.8 MB .icns of 43
//                PNG pictures of 1024 x 1024, every one with a wrong checksum in its last chunk
//   stuck 20     twenty applications whose `file` runs never answer, with the tool's real
//                limit: the runs left stuck, against the bound of one scan
//   stuck reads  a volume whose reads of some files never return (a stand-in in the services
//                object): an application's icon file and two classic applications' "._"
//                companions, beside five that answer, with the readers' real limit
//   stuck many   twenty applications whose bundles never answer: past the reader's bound of
//                held-up threads nothing more is started
// Besides the timer, a thread posts a ping every 2 ms, as input arrives: a walk lets input
// through but no timer, so those answers count too.
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "TickerWindow.h"
#include "mock/StuckVolumeReads.h"
#include "platform/base/Services.h"
#include "platform/os/FileTool.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "scans/Programme.h"
#include "support/MacFixtures.h"
#include "support/StuckFileTool.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;

// Resident memory now, in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Answers every 2 ms while it lives, to its timer and to events posted from a thread of its
// own, and notes the longest gap between two answers; another thread notes the most memory
// resident meanwhile, frozen or not.
class Pinger {
  public:
    Pinger() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        clock_.start();
        timer_.start();
        poster_ = std::thread([this] {
            while (!done_) {
                QMetaObject::invokeMethod(
                    &timer_, [this] { Answer(); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        sampler_ = std::thread([this] {
            while (!done_) {
                const double now = ResidentMiB();
                double seen = resident_.load();
                while (now > seen && !resident_.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~Pinger() {
        done_ = true;
        sampler_.join();
        poster_.join();
        QCoreApplication::removePostedEvents(&timer_);
    }
    void Answer() {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++answers_;
    }
    // Counts the time since the last answer too.
    double Longest() {
        Answer();
        return longest_;
    }
    int Answers() const { return answers_; }
    double Resident() const { return resident_.load(); }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, longest_ = 0;
    int answers_ = 0;
    std::atomic<double> resident_{0};
    std::atomic<bool> done_{false};
    std::thread sampler_;
    std::thread poster_;
};

void Report(const char* name, double wallMs, Pinger& pinger, const QString& extra) {
    std::printf("%-12s wall %8.1f ms  answers %6d  longest gap %7.1f ms  (goal <= ~100)  %s\n",
                name, wallMs, pinger.Answers(), pinger.Longest(), qPrintable(extra));
}

void Baseline(int ms) {
    const double before = ResidentMiB();
    Pinger pinger;
    QElapsedTimer wall;
    wall.start();
    auto* window = rb::ImplicitInstance<TickerWindow>();
    window->timer->OnAction = [](rb::Timer&) {};
    window->timer->SetMode(rb::Timer::ModeMultiple);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    window->Close();
    Report("baseline", static_cast<double>(wall.nsecsElapsed()) / 1e6, pinger,
           QStringLiteral("resident %1 MiB, peak %2")
               .arg(before, 0, 'f', 1)
               .arg(pinger.Resident(), 0, 'f', 1));
}

// Opens the application scan on `root` and runs events until its bar is hidden.
Programme* ScanToEnd(const QString& root) {
    qputenv("KELVARO_ROOT", QFile::encodeName(root));
    Programme* window = Programme::Instance();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->bar()->Visible()) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return window;
}

// Runs the application scan on `root` until its bar is hidden; `ended(window)` runs before
// the window closes.
void Scan(const char* name, const QString& root,
          const std::function<QString(Programme*)>& ended = {}) {
    const double before = ResidentMiB();
    Pinger pinger;
    QElapsedTimer wall;
    wall.start();
    Programme* window = ScanToEnd(root);
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const int rows = window->List()->ListCount();
    const QString more = ended ? ended(window) : QString();
    window->Close();
    QCoreApplication::processEvents();
    Report(name, ms, pinger,
           QStringLiteral("rows %1  resident %2 MiB, peak %3  %4")
               .arg(rows)
               .arg(before, 0, 'f', 1)
               .arg(pinger.Resident(), 0, 'f', 1)
               .arg(more));
}

bool PowerPCApp(const QString& root, const QString& name) {
    return fixtures::MakeBundle(QStringLiteral("%1/Applications/%2.app").arg(root, name),
                                QStringLiteral("example.%1").arg(name.toLower()),
                                fixtures::ThinMachO(Arch::Ppc, MachOType::Executable));
}

QByteArray BigEndian(quint32 v) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(v >> shift);
    return bytes;
}

// 64 pictures of 5000 x 5000 in PNG data, about 6 MB: mostly one colour, with a block of noise
// so that each picture takes its share of the file.
QByteArray HugeIcns() {
    QImage image(5000, 5000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QRandomGenerator random(21);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) image.setPixel(x, y, random.generate());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray body;
    for (int i = 0; i < 64; ++i)
        body += QByteArray("ic10") + BigEndian(static_cast<quint32>(png.size() + 8)) + png;
    return "icns" + BigEndian(static_cast<quint32>(body.size() + 8)) + body;
}

// 43 PNG pictures of 1024 x 1024, about 31.8 MB: rows of noise above one colour, so that each
// picture takes its share; the last byte of each (the checksum of its end chunk) is wrong.
QByteArray BadCrcIcns() {
    QImage image(1024, 1024, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QRandomGenerator random(43);
    for (int y = 0; y < 239; ++y)
        for (int x = 0; x < 1024; ++x) image.setPixel(x, y, random.generate());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png[png.size() - 1] = static_cast<char>(png[png.size() - 1] ^ 0x5a);
    QByteArray body;
    for (int i = 0; i < 43; ++i)
        body += QByteArray("ic10") + BigEndian(static_cast<quint32>(png.size() + 8)) + png;
    return "icns" + BigEndian(static_cast<quint32>(body.size() + 8)) + body;
}

// A PowerPC application whose icon file is `icns`.
bool PowerPCAppWithIcon(const QString& root, const QString& name, const QByteArray& icns) {
    fixtures::BundleContents contents;
    contents.executableName = name;
    contents.executable = fixtures::ThinMachO(Arch::Ppc, MachOType::Executable);
    contents.rawInfoPlist = fixtures::InfoPlist(
        {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("example.") + name.toLower()},
         {QStringLiteral("CFBundleExecutable"), name},
         {QStringLiteral("CFBundleIconFile"), name + QStringLiteral(".icns")}});
    const QString bundle = QStringLiteral("%1/Applications/%2.app").arg(root, name);
    return fixtures::MakeBundle(bundle, contents) &&
           fixtures::WriteFile(QStringLiteral("%1/Contents/Resources/%2.icns").arg(bundle, name),
                               icns);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Once unmeasured: in the program a scan window is never the first window.
    {
        QTemporaryDir warm;
        PowerPCApp(warm.path(), QStringLiteral("Warm"));
        ScanToEnd(warm.path())->Close();
        QCoreApplication::processEvents();
    }

    Baseline(2000);

    {
        QTemporaryDir root;
        fixtures::BundleContents big;
        big.executableName = QStringLiteral("Big");
        big.executable = fixtures::ThinMachO(Arch::Ppc, MachOType::Executable);
        big.rawInfoPlist = fixtures::InfoPlist(
            {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("example.big")},
             {QStringLiteral("CFBundleExecutable"), QStringLiteral("Big")},
             {QStringLiteral("CFBundleIconFile"), QStringLiteral("Big.icns")}});
        const QString bundle = root.filePath(QStringLiteral("Applications/Big.app"));
        const QByteArray icns = HugeIcns();
        if (!fixtures::MakeBundle(bundle, big) ||
            !fixtures::WriteFile(bundle + QStringLiteral("/Contents/Resources/Big.icns"), icns)) {
            std::fprintf(stderr, "cannot build the volume\n");
            return 1;
        }
        std::printf("huge icns: %.1f MB, 64 pictures of 5000 x 5000\n",
                    static_cast<double>(icns.size()) / 1e6);
        Scan("huge icns", root.path());
    }

    {
        QTemporaryDir root;
        const QByteArray icns = BadCrcIcns();
        for (const char* name : {"Tiger", "Panther", "Jaguar"}) {
            if (!PowerPCAppWithIcon(root.path(), QString::fromLatin1(name), icns)) {
                std::fprintf(stderr, "cannot build the volume\n");
                return 1;
            }
        }
        std::printf("bad-crc icns: %.1f MB, 43 pictures of 1024 x 1024, three copies\n",
                    static_cast<double>(icns.size()) / 1e6);
        Scan("bad-crc icns", root.path());
    }

    {
        QTemporaryDir root;
        for (const char* name : {"Alpha", "Bravo", "Stuck", "Delta", "Echo", "Foxtrot"})
            PowerPCApp(root.path(), QString::fromLatin1(name));
        StuckFileTool tool;
        if (!tool.Ok()) {
            std::fprintf(stderr, "cannot set up the stand-in file tool\n");
            return 1;
        }
        Scan("stuck file", root.path());
        std::printf("%-12s stuck runs %d, all gone: %s\n", "", tool.Stuck(),
                    tool.AllGoneWithin(5000) ? "yes" : "no");
    }

    {
        QTemporaryDir root;
        for (int i = 0; i < 20; ++i) PowerPCApp(root.path(), QStringLiteral("Stuck%1").arg(i));
        StuckFileTool tool;
        if (!tool.Ok()) {
            std::fprintf(stderr, "cannot set up the stand-in file tool\n");
            return 1;
        }
        Scan("stuck 20", root.path());
        std::printf("%-12s stuck runs %d (bound %d), all gone: %s\n", "", tool.Stuck(),
                    rb::FileToolRuns::kMaxStuck, tool.AllGoneWithin(5000) ? "yes" : "no");
    }

    // Notes the threads held up, then lets the volume answer again: the metadata query's own
    // walk may be held up too, and the window's closing waits for it.
    const auto heldUp = [](StuckVolumeReads& volume) {
        return [&volume](Programme* w) {
            const QString held = QStringLiteral("reader threads held up %1, reads held %2")
                                     .arg(w->Reads().StuckThreads())
                                     .arg(volume.Held());
            volume.Release();
            return held;
        };
    };
    {
        QTemporaryDir root;
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            PowerPCApp(root.path(), QString::fromLatin1(name));
        for (const char* name : {"IconA"}) {
            const QString appName = QString::fromLatin1(name);
            fixtures::BundleContents contents;
            contents.executableName = appName;
            contents.executable = fixtures::ThinMachO(Arch::Ppc, MachOType::Executable);
            contents.rawInfoPlist = fixtures::InfoPlist(
                {{QStringLiteral("CFBundleExecutable"), appName},
                 {QStringLiteral("CFBundleIconFile"), QStringLiteral("hung.icns")}});
            const QString bundle =
                root.filePath(QStringLiteral("Applications/%1.app").arg(appName));
            fixtures::MakeBundle(bundle, contents);
            fixtures::WriteFile(bundle + QStringLiteral("/Contents/Resources/hung.icns"), "icns");
        }
        for (const char* name : {"HungClassicA", "HungClassicB"})
            fixtures::MakeClassicApplication(
                root.filePath(QStringLiteral("Applications/") + QString::fromLatin1(name)));
        StuckVolumeReads volume;
        volume.StickAt("/hung.icns");
        volume.StickAt("/._HungClassic");
        rb::Services services = rb::CurrentServices();
        services.volumeReads = &volume;
        const rb::ScopedServices scope(services);
        Scan("stuck reads", root.path(), heldUp(volume));
    }
    {
        QTemporaryDir root;
        for (int i = 0; i < 20; ++i) PowerPCApp(root.path(), QStringLiteral("Hung%1").arg(i));
        StuckVolumeReads volume;
        volume.StickAt("/Hung");
        rb::Services services = rb::CurrentServices();
        services.volumeReads = &volume;
        const rb::ScopedServices scope(services);
        Scan("stuck many", root.path(), heldUp(volume));
    }
    return 0;
}
