// "Fehler melden" to the forum window's first paint, on a private Xvfb display (never a timed
// test): kelvaro_forum_press in a fresh process per run, so each run meets the web engine cold.
// Usage: forum_bench [runs]   (default 5)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/Xvfb.h"

namespace {

using testsupport::ClientEnvironment;
using testsupport::Xvfb;

struct Stats {
    double median, min, p90;
};

// Takes the values by copy and sorts them; an empty list gives -1 for all three. The median is the
// upper middle for even counts. p90 is index n * 9 / 10, capped at the last: with 5 runs the
// median is index 2 and p90 is index 4, the largest.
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
    // A count that is zero, negative or not a number becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    Xvfb xvfb;
    std::printf("Xvfb display %s, %d runs\n", qPrintable(xvfb.Display()), runs);

    std::vector<double> coldPress, coldPaint, warmPress, warmPaint;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(ClientEnvironment(xvfb.Display()));
        p.start(QStringLiteral(KELVARO_BENCH_FORUM_PRESS), {});
        // A run still going after 120 s is killed and adds nothing, so the printed n can be below
        // the run count.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            continue;
        }
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Skips lines without exactly three fields, such as the empty one after the final
            // newline; any first field other than "cold" counts as warm.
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
