#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport {

// A program's trace, read from its standard error a line at a time. Syslog's echo puts
// "name[pid]: " in front of each line; that prefix is taken off.
class TraceReader {
  public:
    explicit TraceReader(QProcess& process) : process_(process) {}

    // Reads until `wanted` is one of the lines; false when `ms` have passed or the program has
    // ended without writing it.
    bool WaitFor(const QString& wanted, int ms) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (lines_.contains(wanted)) return true;
            if (t.elapsed() > ms) return false;
            if (process_.state() == QProcess::NotRunning) {
                Read();
                return lines_.contains(wanted);
            }
            process_.waitForReadyRead(100);
            Read();
        }
    }

    // Every line so far, after reading what is waiting.
    const QStringList& Lines() {
        Read();
        return lines_;
    }
    std::string Text() { return Lines().join(u'\n').toStdString(); }

  private:
    void Read() {
        buffer_ += process_.readAllStandardError();
        qsizetype nl;
        while ((nl = buffer_.indexOf('\n')) >= 0) {
            QString line = QString::fromUtf8(buffer_.left(nl));
            buffer_.remove(0, nl + 1);
            const qsizetype bracket = line.indexOf(QLatin1String("]: "));
            if (bracket > 0 && !line.left(bracket).contains(QLatin1Char(' ')))
                line = line.mid(bracket + 3);
            lines_ << line;
        }
    }

    QProcess& process_;
    QByteArray buffer_;
    QStringList lines_;
};

}  // namespace testsupport
