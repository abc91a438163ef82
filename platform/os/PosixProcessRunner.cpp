#include "platform/os/PosixProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include "platform/base/Services.h"

extern char** environ;

namespace rb {

namespace {

class Pipe {
  public:
    Pipe() {
        if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool Ok() const { return fds_[0] >= 0; }
    int Read() const { return fds_[0]; }
    int Write() const { return fds_[1]; }
    void CloseRead() { CloseFd(fds_[0]); }
    void CloseWrite() { CloseFd(fds_[1]); }
    // Hands the read end over to the caller.
    int Release() { return std::exchange(fds_[0], -1); }

  private:
    static void CloseFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fds_[2] = {-1, -1};
};

// A spawned child and the read end of the pipe that it holds the only write end of.
class PosixRunningProcess : public RunningProcess {
  public:
    PosixRunningProcess(pid_t pid, int readFd) : pid_(pid), fd_(readFd) {}
    ~PosixRunningProcess() override {
        if (pid_ < 0) return;
        // Dropped unread: nothing wants its output any more.
        ::kill(pid_, SIGKILL);
        ::close(fd_);
        Reap();
    }
    PosixRunningProcess(const PosixRunningProcess&) = delete;
    PosixRunningProcess& operator=(const PosixRunningProcess&) = delete;

    QByteArray Wait() override {
        if (pid_ < 0) return {};
        QByteArray output;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        ::close(fd_);
        Reap();
        return output;
    }

  private:
    void Reap() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

    pid_t pid_;
    int fd_;
};

}  // namespace

QByteArray PosixProcessRunner::Run(const QString& program, const QStringList& arguments) {
    return Start(program, arguments)->Wait();
}

std::unique_ptr<RunningProcess> PosixProcessRunner::Start(const QString& program,
                                                          const QStringList& arguments) {
    Pipe out;
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()) + 1);
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : arguments) storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (out.Ok()) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out.Write(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out.Write(), STDERR_FILENO);
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // The child holds the only write end now: end of file means it is done.
    out.CloseWrite();
    if (pid < 0) return std::make_unique<PosixRunningProcess>(-1, -1);
    return std::make_unique<PosixRunningProcess>(pid, out.Release());
}

}  // namespace rb

namespace rb {

ProcessRunner& CurrentProcessRunner() {
    return ServiceOr<PosixProcessRunner>(&Services::processRunner);
}

}  // namespace rb
