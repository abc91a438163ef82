#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <system_error>
#include <thread>

// Putting a test's own process under the user's process limit (RLIMIT_NPROC), so that no
// thread or process is to be had.

// Whether this process can be put under a process limit that holds: a user other than root,
// or root that may become another user.
inline bool ProcessLimitCanHold() {
    if (::geteuid() != 0) return true;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 7) & 1;  // CAP_SETUID
    return false;
}

// Root is never held by the process limit: a process of root's becomes a user of its own, whom
// no other process counts against. False when it cannot.
inline bool BecomeHeldByTheProcessLimit() {
    if (::geteuid() != 0) return true;
    const auto id = static_cast<uid_t>(50000 + ::getpid() % 10000);
    return ::setgroups(0, nullptr) == 0 && ::setresgid(id, id, id) == 0 &&
           ::setresuid(id, id, id) == 0;
}

// Becomes held by the process limit and sets it to none, so that no thread or process is to be
// had; `before` is the limit as it was. Null when it holds, else what went wrong.
inline const char* HoldWithNoThreadToBeHad(rlimit& before) {
    if (!BecomeHeldByTheProcessLimit()) return "cannot become another user";
    ::getrlimit(RLIMIT_NPROC, &before);
    const rlimit none{0, before.rlim_max};
    ::setrlimit(RLIMIT_NPROC, &none);
    try {
        std::thread([] {}).join();
        return "the process limit does not hold";
    } catch (const std::system_error&) {
    }
    return nullptr;
}
