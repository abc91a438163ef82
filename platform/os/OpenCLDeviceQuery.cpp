/*
 * Spawns the helper with the type mask as its only argument, its stdout on a pipe and its stdin on
 * /dev/null. It then reads, reaps and parses the helper's answer, all within one deadline set at
 * construction. Finish runs once, from the first Count; the destructor kills whatever is still
 * running.
 */
#include "platform/os/OpenCLDeviceQuery.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace rb {

namespace {

// "12\n" and nothing else; -1 otherwise.
int ParseCount(const std::string& out) {
    // One to ten digits plus the newline, so value fits in long long; "4294967296\n" passes here
    // but fails the int check below.
    if (out.size() < 2 || out.size() > 11 || out.back() != '\n') return -1;
    long long value = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] < '0' || out[i] > '9') return -1;
        value = value * 10 + (out[i] - '0');
    }
    return value <= 0x7fffffff ? static_cast<int>(value) : -1;
}

}  // namespace

OpenCLDeviceQuery::OpenCLDeviceQuery(const QString& helper, qint64 typeMask,
                                     std::chrono::milliseconds bound)
    : typeMask_(typeMask), deadline_(std::chrono::steady_clock::now() + bound) {
    int fds[2];
    // O_CLOEXEC keeps the pipe out of the helper, except for the stdout copy that dup2 makes.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const QByteArray path = QFile::encodeName(helper);
    const std::string mask = std::to_string(typeMask);
    char* const argv[] = {const_cast<char*>(path.constData()), const_cast<char*>(mask.c_str()),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // The write end is closed in the parent next, so end of file comes only when the helper closes
    // its stdout.
    const int error = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        return;
    }
    // Set only on success; pid_ > 0 marks a child that is still to be reaped.
    pid_ = pid;
    pipe_ = fds[0];
}

OpenCLDeviceQuery::~OpenCLDeviceQuery() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

int OpenCLDeviceQuery::Count() {
    if (!done_) Finish();
    return count_;
}

void OpenCLDeviceQuery::Finish() {
    done_ = true;
    if (pid_ <= 0) return;
    using std::chrono::steady_clock;
    // Floored at 0, since poll treats a negative timeout as infinite.
    const auto remainingMs = [this] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    };

    std::string out;
    bool eof = false;
    // More than 64 bytes cannot be a valid answer, so reading stops there and ParseCount rejects
    // it.
    while (!eof && out.size() <= 64) {
        pollfd p{pipe_, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // the bound is over
        char buffer[64];
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof = true;
        } else {
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(pipe_);
    pipe_ = -1;

    // The helper closes its output by exiting; allow it the rest of the bound for that.
    int status = 0;
    pid_t reaped = 0;
    // Reaping waits for end of file and is checked every 200 µs until the deadline; otherwise
    // reaped is not pid_ and the helper is killed.
    while (eof && (reaped = ::waitpid(pid_, &status, WNOHANG)) == 0 && remainingMs() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (reaped != pid_) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return;
    }
    pid_ = -1;
    // A signal or a non-zero exit leaves count_ at 0; below, ParseCount's -1 also gives 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
    count_ = std::max(ParseCount(out), 0);
}

}  // namespace rb
