#pragma once

#include <signal.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// A `file` first in PATH while the object lives: a run given a path that contains `stuckWord`
// never answers, as the tool does when a read of the volume never returns; any other run is
// the real tool's. Every stuck run notes its process id, so a test can tell that none was left
// behind.
class StuckFileTool {
  public:
    explicit StuckFileTool(const QString& stuckWord = QStringLiteral("Stuck"))
        : path_(qgetenv("PATH")) {
        const QString real = QStandardPaths::findExecutable(QStringLiteral("file"));
        const QString script =
            QStringLiteral(
                "#!/bin/sh\n"
                "for a; do case \"$a\" in *%1*) echo $$ >> '%2'; exec sleep 1000;; esac; done\n"
                "exec '%3' \"$@\"\n")
                .arg(stuckWord, PidFile(), real);
        QFile file(dir_.filePath(QStringLiteral("file")));
        ok_ = !real.isEmpty() && file.open(QIODevice::WriteOnly) &&
              file.write(script.toUtf8()) > 0 &&
              file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        file.close();
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + path_);
    }
    ~StuckFileTool() { qputenv("PATH", path_); }
    StuckFileTool(const StuckFileTool&) = delete;
    StuckFileTool& operator=(const StuckFileTool&) = delete;

    bool Ok() const { return ok_; }

    // How many runs got stuck so far.
    int Stuck() const { return static_cast<int>(Pids().size()); }

    // Whether every stuck run is gone, killed and reaped, within `ms`.
    bool AllGoneWithin(int ms) const {
        QDeadlineTimer deadline(ms);
        for (;;) {
            bool gone = true;
            for (const QByteArray& pid : Pids())
                if (::kill(static_cast<pid_t>(pid.toLongLong()), 0) == 0) gone = false;
            if (gone) return true;
            if (deadline.hasExpired()) return false;
            QThread::msleep(5);
        }
    }

  private:
    QString PidFile() const { return dir_.filePath(QStringLiteral("stuck.pids")); }
    QList<QByteArray> Pids() const {
        QFile file(PidFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> pids = file.readAll().split('\n');
        pids.removeAll(QByteArray());
        return pids;
    }

    QTemporaryDir dir_;
    QByteArray path_;
    bool ok_ = false;
};
