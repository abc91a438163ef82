// Start-up against a bare Qt window, on a private Xvfb display (never a timed test):
//  - exec to the first picture on the X server (PaintProbe preloaded, CLOCK_MONOTONIC stamped
//    by StampExec just before its exec), Kelvaro and the bare window alternating pair by pair:
//    the median of the pairs' ratios and both medians;
//  - the resident set of each 3 s after start (median of a few runs), then SIGKILL.
// An OpenCL driver is measured by running it with OCL_ICD_VENDORS naming one (see README).
// Usage: startup_pairs [pairs] [kelvaro executable] [bare executable]   (default 15 pairs)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/Xvfb.h"

namespace {

using testsupport::ClientEnvironment;
using testsupport::Xvfb;

// Exec to the first picture on the X server in ms, or -1.
double TimeToFirstPicture(const QString& program, const QString& display) {
    QProcess p;
    QProcessEnvironment env = ClientEnvironment(display);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KELVARO_BENCH_PROBE));
    p.setProcessEnvironment(env);
    // The launcher stamps the clock and execs the program itself: a stamp taken in QProcess's
    // child never reached the program's environment (that is built before the fork).
    p.start(QStringLiteral(KELVARO_BENCH_STAMP_EXEC), {program});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (line.startsWith("KELVARO_PROBE_MS ")) return line.mid(17).toDouble();
    return -1;
}

// Resident set in MiB `ms` after start, or -1; the program is then killed (SIGKILL: Kelvaro
// answers SIGTERM with a crash report).
double ResidentAfter(const QString& program, const QString& display, int ms) {
    QProcess p;
    p.setProcessEnvironment(ClientEnvironment(display));
    p.start(program, {});
    if (!p.waitForStarted(10000)) return -1;
    QThread::msleep(static_cast<unsigned long>(ms));
    double kib = -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                kib = line.mid(6).trimmed().split(' ').value(0).toDouble();
    p.kill();
    p.waitForFinished(5000);
    return kib < 0 ? -1 : kib / 1024;
}

// The q-quantile (0.5: the median) by linear interpolation; -1 for no values.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t below = static_cast<size_t>(at);
    if (below + 1 >= v.size()) return v.back();
    return v[below] + (at - double(below)) * (v[below + 1] - v[below]);
}

double Median(std::vector<double> v) {
    return Quantile(std::move(v), 0.5);
}

QString Load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
               : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString kelvaro =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KELVARO_BENCH_KELVARO);
    const QString bare =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(KELVARO_BENCH_BARE);
    Xvfb xvfb;
    std::printf(
        "Kelvaro %s\nXvfb display %s, %d pairs, OCL_ICD_VENDORS=%s, load %s\n", qPrintable(kelvaro),
        qPrintable(xvfb.Display()), pairs,
        qgetenv("OCL_ICD_VENDORS").isEmpty() ? "(unset)" : qgetenv("OCL_ICD_VENDORS").constData(),
        qPrintable(Load()));

    // One of each first, not counted: file caches.
    TimeToFirstPicture(bare, xvfb.Display());
    TimeToFirstPicture(kelvaro, xvfb.Display());
    std::vector<double> bareMs, kelvaroMs, ratios;
    for (int i = 0; i < pairs; ++i) {
        double b = -1, k = -1;
        if (i % 2 == 0) {
            b = TimeToFirstPicture(bare, xvfb.Display());
            k = TimeToFirstPicture(kelvaro, xvfb.Display());
        } else {
            k = TimeToFirstPicture(kelvaro, xvfb.Display());
            b = TimeToFirstPicture(bare, xvfb.Display());
        }
        if (b <= 0 || k <= 0) continue;
        bareMs.push_back(b);
        kelvaroMs.push_back(k);
        ratios.push_back(k / b);
    }
    std::printf("exec to first paint: bare %.1f ms, Kelvaro %.1f ms (medians of %zu pairs)\n",
                Median(bareMs), Median(kelvaroMs), ratios.size());
    // The machine's own noise moves the median between invocations; the spread shows by how much.
    std::printf("Kelvaro / bare, median of the pairs' ratios: %.2f (quartiles %.2f-%.2f)\n",
                Median(ratios), Quantile(ratios, 0.25), Quantile(ratios, 0.75));

    std::vector<double> bareRss, kelvaroRss;
    for (int i = 0; i < 3; ++i) {
        bareRss.push_back(ResidentAfter(bare, xvfb.Display(), 3000));
        kelvaroRss.push_back(ResidentAfter(kelvaro, xvfb.Display(), 3000));
    }
    std::printf("resident after 3 s: bare %.1f MiB, Kelvaro %.1f MiB, ratio %.2f (medians of 3)\n",
                Median(bareRss), Median(kelvaroRss), Median(kelvaroRss) / Median(bareRss));
    std::printf("load at the end %s\n", qPrintable(Load()));
    return 0;
}
