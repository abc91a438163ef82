// Scan speed: builds N bundles on a scratch Mac volume, runs each scan window offscreen from
// its Open event to the tick that ends it, and prints the wall time against N x 10 ms and the
// time of one tick's handler (median, p99). A bare 10 ms timer with a 0.25 ms handler runs
// first as the baseline: what the machine itself gives (its stalls show there too).
//
//   scan_bench [N...]        (default: 300 1000)
//
// Pauses: `scan_bench pauses [scale]` runs the application scan on large, changing volumes
// while another thread pings the main thread every 2 ms, and prints the longest gap between
// two answered pings beside that of a bare 10 ms timer (goal: no pause over about 100 ms).
// The volumes: 10,000 / 20,000 / 50,000 folders with an application (then one more appears
// in a watched folder); 20,000 files whose "._" companions announce 65,535 entries; 20,000
// entries in Applications while a file is added every 20 ms; 100,000 and 300,000 plain entries
// in Applications, and 300,000 in Library/Extensions for the extension scan. The time before
// the first answer counts. `scale` (default 1) multiplies the sizes.
//
// Closing: `scan_bench closing` opens the application scan on a volume of 1,000,000 entries
// outside Applications (one folder of them, then 1,000 folders of 1,000) and closes its window
// 0.2 s and 1 s into the query's walk, alone or with every window at once (as closing the
// main window does). It prints the longest pause around the close, how long Close took, and
// when the walk's thread had ended, beside a bare 10 ms timer (goal: all within 100 ms).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>
#include <vector>

#include "TickerWindow.h"
#include "platform/base/PathBytes.h"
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

// ---- pauses ----

// Posts a ping to the main thread every 2 ms from its own thread and notes when each is
// answered: the longest gap between two answers is the longest the window did not answer.
class Pinger : public QObject {
  public:
    Pinger() {
        clock_.start();
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                QCoreApplication::postEvent(this, new QEvent(kPing));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Pinger() override {
        stop_ = true;
        thread_.join();
        QCoreApplication::removePostedEvents(this);
    }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    // Forgets what was measured; from now on the time until each answer counts, the first
    // one's included (a window that is silent from its start is silent).
    void Reset() {
        QCoreApplication::sendPostedEvents(this, kPing);
        last_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        longest_ = 0;
    }
    double Longest() const { return longest_; }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != kPing) return QObject::event(e);
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        if (last_ >= 0) longest_ = std::max(longest_, now - last_);
        last_ = now;
        return true;
    }

  private:
    static constexpr QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::User + 71);
    QElapsedTimer clock_;
    double last_ = -1;
    double longest_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the event loop until `done` holds (looked at every 20 ms) or `ms` have passed; true
// when it held.
bool RunUntil(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || t.elapsed() > ms) loop.quit();
    });
    poll.start(20);
    if (!done()) loop.exec();
    return done();
}

bool MakeFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

bool WriteBytes(const QByteArray& path, const QByteArray& bytes, qint64 size = -1) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    if (ok && size > bytes.size()) ok = ::ftruncate(fd, size) == 0;  // the rest a hole
    ::close(fd);
    return ok;
}

void PrintPause(const char* what, double ms, double longest, double baseline) {
    std::printf("%-52s %8.0f ms  longest pause %7.1f ms  (bare timer %5.1f ms; goal <= ~100)\n",
                what, ms, longest, baseline);
    std::fflush(stdout);
}

// The longest gap of a bare 10 ms timer over `ms`, pinged alike.
double BarePause(Pinger& pinger, int ms) {
    auto* window = rb::ImplicitInstance<TickerWindow>();
    window->timer->OnAction = [](rb::Timer&) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 250000) {
        }
    };
    window->timer->SetMode(rb::Timer::ModeMultiple);
    pinger.Reset();
    RunUntil([] { return false; }, ms);
    const double longest = pinger.Longest();
    window->Close();
    QCoreApplication::processEvents();
    return longest;
}

// Opens the scan window W (by default the application scan) on the volume at `root` with
// pings running, and runs the event loop until `until` returns true (or 10 minutes). Returns
// the wall time; `longest` the longest pause, from the moment before the window is made.
template <class W = Programme>
double PausesOfScan(Pinger& pinger, const QString& root,
                    const std::type_identity_t<std::function<bool(W*)>>& until, double* longest) {
    qputenv("KELVARO_ROOT", rb::EncodePath(root));
    QElapsedTimer wall;
    wall.start();
    pinger.Reset();
    auto* window = rb::ImplicitInstance<W>();
    RunUntil([&] { return until(window); }, 600000);
    *longest = pinger.Longest();
    const double ms = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    window->Close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

bool ScanEnded(Programme* w) {
    return !w->bar()->Visible();
}

bool ExtensionScanEnded(SystemExtensionsWindow* w) {
    return w->Timer1()->Mode() == rb::Timer::ModeOff;
}

void Pauses(int scale) {
    Pinger pinger;
    const double bare = BarePause(pinger, 2000);
    PrintPause("bare 10 ms timer, 2 s", 2000, bare, bare);
    char label[96];

    // Folders with an application, outside Applications: the query finds them all, then
    // watches each folder; then one folder gains an application.
    for (int n : {10000, 20000, 50000}) {
        n *= scale;
        QTemporaryDir dir;
        const QByteArray root = rb::EncodePath(dir.path());
        MakeFolder(root + "/Applications");
        MakeFolder(root + "/Users");
        for (int i = 0; i < n; ++i) {
            const QByteArray folder = root + "/Users/F" + QByteArray::number(i);
            MakeFolder(folder);
            MakeFolder(folder + "/Tool.app");
        }
        double longest = 0;
        double ms = PausesOfScan(
            pinger, dir.path(), [&](Programme* w) { return w->barMaximum >= n; }, &longest);
        std::snprintf(label, sizeof label, "%d folders with an application: gathered", n);
        PrintPause(label, ms, longest, bare);
        // Again with one more application appearing once all is watched.
        bool added = false;
        ms = PausesOfScan(
            pinger, dir.path(),
            [&](Programme* w) {
                if (!added) {
                    if (w->barMaximum < n) return false;
                    added = true;
                    pinger.Reset();
                    MakeFolder(root + "/Applications/New.app");  // watched before the cap
                }
                return w->barMaximum > n;
            },
            &longest);
        std::snprintf(label, sizeof label, "%d folders: Applications gains an application", n);
        PrintPause(label, ms, longest, bare);
    }

    // Files whose AppleDouble companions announce 65,535 entries (a sparse table).
    {
        const int n = 20000 * scale;
        QTemporaryDir dir;
        const QByteArray apps = rb::EncodePath(dir.path()) + "/Applications";
        MakeFolder(apps);
        QByteArray header = fixtures::AppleDouble("TEXT", "ABCD").left(26);
        header[24] = '\xff';
        header[25] = '\xff';
        for (int i = 0; i < n; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            WriteBytes(apps + "/" + name, "x");
            WriteBytes(apps + "/._" + name, header, 26 + 65535 * 12);
        }
        double longest = 0;
        const double ms = PausesOfScan(pinger, dir.path(), ScanEnded, &longest);
        std::snprintf(label, sizeof label, "%d files, companions announcing 65,535 entries", n);
        PrintPause(label, ms, longest, bare);
    }

    // Applications with many entries while a copy adds one every 20 ms.
    {
        const int n = 20000 * scale;
        QTemporaryDir dir;
        const QByteArray apps = rb::EncodePath(dir.path()) + "/Applications";
        MakeFolder(apps);
        for (int i = 0; i < n; ++i) WriteBytes(apps + "/e" + QByteArray::number(i), "x");
        std::atomic<bool> stop{false};
        std::thread copy([&] {
            for (int i = 0; !stop.load(); ++i) {
                WriteBytes(apps + "/copied" + QByteArray::number(i), "x");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        double longest = 0;
        const double ms = PausesOfScan(pinger, dir.path(), ScanEnded, &longest);
        stop = true;
        copy.join();
        std::snprintf(label, sizeof label, "%d entries, a file added every 20 ms", n);
        PrintPause(label, ms, longest, bare);
    }

    // Plain entries in one folder: the walk alone, of Applications and of an extension folder.
    for (int n : {100000, 300000}) {
        n *= scale;
        QTemporaryDir dir;
        const QByteArray root = rb::EncodePath(dir.path());
        const QByteArray apps = root + "/Applications";
        MakeFolder(apps);
        for (int i = 0; i < n; ++i) WriteBytes(apps + "/p" + QByteArray::number(i), "");
        double longest = 0;
        double ms = PausesOfScan(pinger, dir.path(), ScanEnded, &longest);
        std::snprintf(label, sizeof label, "%d plain entries in Applications", n);
        PrintPause(label, ms, longest, bare);
        if (n < 300000) continue;
        MakeFolder(root + "/Library");
        if (::rename(apps.constData(), (root + "/Library/Extensions").constData()) != 0) continue;
        ms = PausesOfScan<SystemExtensionsWindow>(pinger, dir.path(), ExtensionScanEnded, &longest);
        std::snprintf(label, sizeof label, "%d plain entries in Library/Extensions", n);
        PrintPause(label, ms, longest, bare);
    }
}

}  // namespace

// ---- closing during a walk ----

// The threads of this process now.
int ThreadCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        ::closedir(dir);
    }
    return count;
}

// Opens the application scan on `root`, closes it `afterMs` into the walk, and prints the
// longest pause from shortly before the close to 300 ms after it, the time Close itself took
// and when the query's thread was gone.
void CloseDuringWalk(Pinger& pinger, const QString& root, int afterMs, bool allWindows,
                     const char* volume, double bare) {
    qputenv("KELVARO_ROOT", rb::EncodePath(root));
    const int threadsBefore = ThreadCount();
    auto* window = rb::ImplicitInstance<Programme>();
    RunUntil([] { return false; }, afterMs - 50);
    pinger.Reset();
    RunUntil([] { return false; }, 50);  // the pings answered up to the close count
    QElapsedTimer t;
    t.start();
    if (allWindows)
        rb::CloseAllWindows();
    else
        window->Close();
    const double closeMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    double threadGoneMs = -1;
    // The loop runs at least 300 ms after the close, so the pings that waited for it count.
    QElapsedTimer after;
    after.start();
    RunUntil(
        [&] {
            if (threadGoneMs < 0 && ThreadCount() <= threadsBefore)
                threadGoneMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
            return after.elapsed() >= 300 && threadGoneMs >= 0;
        },
        10000);
    const double longest = pinger.Longest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    char label[128];
    std::snprintf(label, sizeof label, "%s: %s %d ms into the walk", volume,
                  allWindows ? "all windows closed" : "scan window closed", afterMs);
    std::printf(
        "%-62s longest pause %7.1f ms  Close %6.1f ms  walk ended after %7.1f ms  (bare timer "
        "%5.1f ms; goal <= ~100)\n",
        label, longest, closeMs, threadGoneMs, bare);
    std::fflush(stdout);
}

void Closing() {
    // Once on an empty volume: the threads that the first scan starts for good are there
    // before the threads are counted.
    {
        QTemporaryDir warm;
        qputenv("KELVARO_ROOT", rb::EncodePath(warm.path()));
        auto* window = rb::ImplicitInstance<Programme>();
        RunUntil([window] { return ScanEnded(window); }, 10000);
        window->Close();
        RunUntil([] { return false; }, 500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Pinger pinger;
    const double bare = BarePause(pinger, 2000);
    PrintPause("bare 10 ms timer, 2 s", 2000, bare, bare);
    const int n = 1000000;
    struct Volume {
        const char* name;
        int folders;
    } volumes[] = {{"1,000,000 entries in one folder", 1}, {"1,000 folders of 1,000", 1000}};
    for (const Volume& v : volumes) {
        QTemporaryDir dir;
        const QByteArray root = rb::EncodePath(dir.path());
        MakeFolder(root + "/Applications");
        MakeFolder(root + "/Data");
        for (int f = 0; f < v.folders; ++f) {
            const QByteArray folder = root + "/Data/D" + QByteArray::number(f);
            MakeFolder(folder);
            for (int i = 0; i < n / v.folders; ++i)
                WriteBytes(folder + "/e" + QByteArray::number(i), "");
        }
        for (int afterMs : {200, 1000})
            for (bool all : {false, true})
                CloseDuringWalk(pinger, dir.path(), afterMs, all, v.name, bare);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "pauses") == 0) {
        Pauses(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "closing") == 0) {
        Closing();
        return 0;
    }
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
