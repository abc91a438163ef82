// Start-up figures on a private Xvfb display (never a timed test):
//  - exec to the first picture on the X server, Kelvaro against a bare Qt Widgets window of the
//    same size and menus, alternating, with paint_probe preloaded; and the bare window once more
//    with Qt::AA_ShareOpenGLContexts set at start;
//  - "Fehler melden" to the forum window's first paint, with the web engine cold and warm.
// Usage: startup_bench [rounds]   (default 15; the forum press runs rounds/3 times)
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs a private Xvfb for the object's lifetime. With -displayfd 1 the server writes its display
// number as a line on standard output; the constructor polls up to 20 s for that line and prefixes
// a colon, so "42" gives ":42".
class Xvfb {
  public:
    Xvfb() {
        process_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp")});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && !process_.canReadLine()) process_.waitForReadyRead(200);
        display_ = QStringLiteral(":") + QString::fromLatin1(process_.readLine()).trimmed();
    }
    // Kills the server and waits up to 5 s; main holds the object until it returns, so the display
    // lasts the whole run.
    ~Xvfb() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    QString Display() const { return display_; }

  private:
    QProcess process_;
    QString display_;
};

// Children inherit the bench's environment minus QT_QPA_PLATFORM, so a platform chosen for the
// bench itself does not keep them off the Xvfb display.
QProcessEnvironment Env(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

// Runs `program` with the probe preloaded; the exec-to-first-picture time in ms, or -1.
double TimeToFirstPicture(const QString& program, const QString& display,
                          const QStringList& arguments = {}) {
    QProcess p;
    QProcessEnvironment env = Env(display);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KELVARO_BENCH_PROBE));
    // The start stamp is CLOCK_MONOTONIC in nanoseconds, taken before start(), so the figure
    // includes fork and exec; 12 s and 5 ns give 12000000005.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.insert(QStringLiteral("KELVARO_PROBE_T0_NS"),
               QString::number(now.tv_sec * 1000000000LL + now.tv_nsec));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // Standard error is read only after the program ends, so only a run that exits within 30 s
    // gives a figure; mid(17) skips the 17-byte "KELVARO_PROBE_MS " prefix.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (line.startsWith("KELVARO_PROBE_MS ")) return line.mid(17).toDouble();
    return -1;
}

struct Stats {
    double median, min, p90;
};

// Sorts its own copy. The median is the upper middle for an even count and p90 is index size*9/10
// clamped to the last: 15 values give v[7] and v[13], one value gives v[0] for all three.
Stats Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {-1, -1, -1};
    return {v[v.size() / 2], v.front(), v[std::min(v.size() - 1, v.size() * 9 / 10)]};
}

void Print(const char* what, const std::vector<double>& values) {
    const Stats s = Summary(values);
    std::printf("%-44s median %7.1f ms   min %7.1f   p90 %7.1f   (n=%zu)\n", what, s.median, s.min,
                s.p90, values.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one round; a non-numeric argument reads as 0 through atoi and becomes 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    Xvfb xvfb;
    std::printf("Xvfb display %s, %d rounds\n", qPrintable(xvfb.Display()), rounds);

    std::vector<double> bare, kelvaro, shareGl;
    // One of each first, not counted: file caches.
    TimeToFirstPicture(QStringLiteral(KELVARO_BENCH_BARE), xvfb.Display());
    TimeToFirstPicture(QStringLiteral(KELVARO_BENCH_KELVARO), xvfb.Display());
    for (int i = 0; i < rounds; ++i) {
        const bool bareFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            // Even rounds run the bare window first, odd ones Kelvaro first: for i = 1, k = 0
            // gives (true == false), so Kelvaro.
            const bool isBare = (k == 0) == bareFirst;
            const double ms = TimeToFirstPicture(
                isBare ? QStringLiteral(KELVARO_BENCH_BARE) : QStringLiteral(KELVARO_BENCH_KELVARO),
                xvfb.Display());
            // A failed run (-1) is dropped, so bare and kelvaro can end with different counts.
            if (ms >= 0) (isBare ? bare : kelvaro).push_back(ms);
        }
        const double ms = TimeToFirstPicture(QStringLiteral(KELVARO_BENCH_BARE), xvfb.Display(),
                                             {QStringLiteral("--share-gl")});
        if (ms >= 0) shareGl.push_back(ms);
    }
    Print("exec to first paint, bare Qt window", bare);
    Print("exec to first paint, Kelvaro main window", kelvaro);
    std::printf("Kelvaro / bare (medians): %.2f\n", Summary(kelvaro).median / Summary(bare).median);
    Print("  bare window sharing GL contexts", shareGl);

    std::vector<double> coldPress, coldPaint, warmPress, warmPaint;
    // One forum round per three start-up rounds, at least one: 15 gives 5, 2 gives 1.
    for (int i = 0; i < std::max(1, rounds / 3); ++i) {
        QProcess p;
        p.setProcessEnvironment(Env(xvfb.Display()));
        p.start(QStringLiteral(KELVARO_BENCH_FORUM_PRESS), {});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            continue;
        }
        // A line of exactly three space-separated fields is label, handler ms and paint ms; the
        // label "cold" picks the cold vectors, any other label the warm ones, and an empty line
        // has one field and is skipped.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 3) continue;
            (f[0] == "cold" ? coldPress : warmPress).push_back(f[1].toDouble());
            (f[0] == "cold" ? coldPaint : warmPaint).push_back(f[2].toDouble());
        }
    }
    Print("press to forum window's first paint, cold", coldPaint);
    Print("  of which the button's handler", coldPress);
    Print("press to forum window's first paint, warm", warmPaint);
    Print("  of which the button's handler", warmPress);
    return 0;
}
