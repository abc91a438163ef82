// Scan speed: builds N bundles on a scratch Mac volume, runs each scan window offscreen from
// its Open event to the tick that ends it, and prints the wall time against N x 10 ms and the
// time of one tick's handler (median, p99). A bare 10 ms timer with a 0.25 ms handler runs
// first as the baseline: what the machine itself gives (its stalls show there too).
//
//   scan_bench [N...]        (default: 300 1000)
#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/os/FileTool.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "scans/Programme.h"
#include "scans/RunsAhead.h"
#include "scans/SystemExtensionsWindow.h"
#include "support/MacFixtures.h"

namespace {

using fixtures::Arch;
using fixtures::MachOType;

std::vector<double>& TickTimes() {
    static std::vector<double> times;
    return times;
}

// When each tick began, in ms since the scan's start.
std::vector<double>& TickStarts() {
    static std::vector<double> starts;
    return starts;
}

// When the Open event began and ended (the walk), in ms since the scan's start.
double gOpenStart = 0, gOpenEnd = 0;

// The event loop a scan runs in, as the program's own: it sleeps between ticks. (Looping on
// processEvents would spin, and a spinning thread disturbs what it measures.)
QEventLoop* gScanLoop = nullptr;

QElapsedTimer& ScanClock() {
    static QElapsedTimer clock;
    return clock;
}

// Each window's tick handler, timed.
template <class Base>
class Timed : public Base {
  public:
    void Event_Open() override {
        gOpenStart = static_cast<double>(ScanClock().nsecsElapsed()) / 1e6;
        Base::Event_Open();
        gOpenEnd = static_cast<double>(ScanClock().nsecsElapsed()) / 1e6;
    }
    void Timer1_Action(rb::Timer& timer) override {
        QElapsedTimer t;
        t.start();
        TickStarts().push_back(static_cast<double>(ScanClock().nsecsElapsed()) / 1e6);
        Base::Timer1_Action(timer);
        TickTimes().push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (!this->bar()->Visible() && gScanLoop) gScanLoop->quit();
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i =
        std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Runs the window W until its bar is hidden; returns the wall time in ms.
template <class W>
double RunScan(int* queued) {
    TickTimes().clear();
    TickStarts().clear();
    QElapsedTimer& wall = ScanClock();
    wall.start();
    QEventLoop loop;
    gScanLoop = &loop;
    auto* window = rb::ImplicitInstance<Timed<W>>();
    *queued = window->bar()->Maximum();
    if (window->bar()->Visible()) loop.exec();
    gScanLoop = nullptr;
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    *queued = std::max(*queued, window->bar()->Maximum());
    window->Close();
    QCoreApplication::processEvents();
    return ms;
}

// A window with nothing but a timer that ticks as the scan windows' timers do.
class TickerWindow : public rb::Window {
  public:
    rb::Timer* timer = nullptr;
    void CreateControls() override {
        timer = new rb::Timer(*this);
        timer->SetPeriod(10);
    }
};

// The machine's own jitter, for comparison: a bare 10 ms timer, run as the scans run theirs,
// whose handler spins for 0.25 ms, about as long as a scan's median tick.
//
// With `executables`, each tick also takes one of them and the output of the `file` run started
// for it, and starts the runs ahead as the scans do: what the machine gives while the tool runs
// beside the ticks.
double RunBaseline(int ticks, std::vector<rb::FolderItem> executables = {}) {
    TickTimes().clear();
    TickStarts().clear();
    gOpenStart = gOpenEnd = 0;
    QElapsedTimer& wall = ScanClock();
    wall.start();
    rb::FileToolRuns runs;
    std::vector<const void*> covered;
    const auto startAhead = [&] {
        scans::StartRunsAhead(
            executables, covered, [](const rb::FolderItem& item) { return &item; },
            [&](const std::vector<const rb::FolderItem*>& next) {
                std::vector<rb::FolderItem> items;
                for (const rb::FolderItem* item : next) items.push_back(*item);
                runs.Start(items);
            });
    };
    startAhead();
    QEventLoop loop;
    auto* window = rb::ImplicitInstance<TickerWindow>();
    int left = ticks + 1;  // a scan's last tick only ends it
    window->timer->OnAction = [&](rb::Timer& timer) {
        QElapsedTimer t;
        t.start();
        TickStarts().push_back(static_cast<double>(wall.nsecsElapsed()) / 1e6);
        while (t.nsecsElapsed() < 250000) {
        }
        if (!executables.empty()) {
            runs.Output(executables.back());
            executables.pop_back();
            startAhead();
        }
        TickTimes().push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        if (--left == 0) {
            timer.SetMode(rb::Timer::ModeOff);
            loop.quit();
        }
    };
    window->timer->SetMode(rb::Timer::ModeMultiple);
    loop.exec();
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    window->Close();
    QCoreApplication::processEvents();
    return ms;
}

// The name of the i-th application and kernel extension of MakeVolume.
QString ItemName(int i) {
    return QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0'));
}

// N applications and N kernel extensions under `root`: a third PowerPC only, a third
// universal (PowerPC and 32-bit Intel), a third 64-bit Intel.
void MakeVolume(const QTemporaryDir& root, int n) {
    const QByteArray codes[] = {
        fixtures::ThinMachO(Arch::Ppc, MachOType::Executable),
        fixtures::UniversalMachO({Arch::Ppc, Arch::I386}, MachOType::Executable),
        fixtures::ThinMachO(Arch::X86_64, MachOType::Executable)};
    const QByteArray kexts[] = {
        fixtures::ThinMachO(Arch::Ppc, MachOType::KextBundle),
        fixtures::UniversalMachO({Arch::Ppc, Arch::I386}, MachOType::KextBundle),
        fixtures::ThinMachO(Arch::X86_64, MachOType::KextBundle)};
    for (int i = 0; i < n; ++i) {
        const QString name = ItemName(i);
        fixtures::MakeBundle(
            root.filePath(QStringLiteral("Applications/") + name + QStringLiteral(".app")),
            QStringLiteral("example.app%1").arg(i), codes[i % 3]);
        fixtures::MakeBundle(
            root.filePath(QStringLiteral("Library/Extensions/") + name + QStringLiteral(".kext")),
            QStringLiteral("example.kext%1").arg(i), kexts[i % 3]);
    }
}

// Installed software has been read before and has long been on the disk. Fresh files are not:
// the first read of each would update its access time (relatime) and wait for the journal,
// and write-back of the new files would run during the scans. So read everything once, then
// write it all back.
void Settle(const QString& root) {
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) file.readAll();
    }
    ::sync();
}

void Report(const char* scan, int n, int queued, double ms) {
    // Each queued item takes one tick; the application scan queues what the walk and the
    // query both find, so it has more items than bundles.
    std::printf(
        "%-12s N=%5d  wall %8.1f ms  / (N x 10 ms) %.3f  / (queued %d x 10 ms) %.3f  (goal <= "
        "1.03)\n"
        "%-12s        ticks %zu  handler median %.2f ms  p99 %.2f ms  max %.2f ms  (goal p99 <= "
        "3)\n",
        scan, n, ms, ms / (n * 10.0), queued, ms / (queued * 10.0), "", TickTimes().size(),
        Percentile(TickTimes(), 0.5), Percentile(TickTimes(), 0.99), Percentile(TickTimes(), 1.0));
    // Where the wall time goes: the start (window, walk) and the gaps between ticks.
    std::vector<double> gaps;
    const std::vector<double>& starts = TickStarts();
    for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
    const auto late = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 11.0; });
    std::printf(
        "%-12s        open event %.1f-%.1f ms  first tick at %.1f ms  gap median %.2f ms  "
        "p99 %.2f ms  gaps over 11 ms %td\n",
        "", gOpenStart, gOpenEnd, starts.empty() ? 0.0 : starts.front(), Percentile(gaps, 0.5),
        Percentile(gaps, 0.99), late);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {300, 1000};

    // Once untimed: in the program a scan window is never the first window, so the process's
    // one-time costs (fonts, style, icon theme) are paid before.
    {
        QTemporaryDir warm;
        qputenv("KELVARO_ROOT", QFile::encodeName(warm.path()));
        MakeVolume(warm, 3);
        int queued = 0;
        RunScan<SystemExtensionsWindow>(&queued);
        RunScan<Programme>(&queued);
    }

    for (int n : sizes) {
        QTemporaryDir root;
        qputenv("KELVARO_ROOT", QFile::encodeName(root.path()));
        MakeVolume(root, n);
        Settle(root.path());
        // The tool alone, for scale: what each tick would wait for without runs started ahead.
        TickTimes().clear();
        const rb::FolderItem executable(
            root.filePath(QStringLiteral("Applications/Item 00000.app/Contents/MacOS/Item 00000")));
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            rb::FileToolOutput(executable);
            TickTimes().push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        std::printf("file tool alone (200 runs): median %.2f ms  p99 %.2f ms\n",
                    Percentile(TickTimes(), 0.5), Percentile(TickTimes(), 0.99));

        Report("baseline", n, n, RunBaseline(n));
        std::vector<rb::FolderItem> executables;
        for (int i = 0; i < n; ++i) {
            const QString name = ItemName(i);
            executables.emplace_back(root.filePath(QStringLiteral("Applications/") + name +
                                                   QStringLiteral(".app/Contents/MacOS/") + name));
        }
        Report("base + tool", n, n, RunBaseline(n, std::move(executables)));
        int queued = 0;
        double ms = RunScan<SystemExtensionsWindow>(&queued);
        Report("extensions", n, queued, ms);
        ms = RunScan<Programme>(&queued);
        Report("applications", n, queued, ms);
    }
    return 0;
}
