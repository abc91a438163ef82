#include "platform/os/PosixProcessRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Services.h"
#include "platform/base/SignalStack.h"

extern char** environ;

namespace rb {

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Everything a spawn needs, made on the calling thread, so that the spawning thread reads no
// process-wide state (PATH, the environment) that the caller's thread might change meanwhile.
struct SpawnRequest {
    QByteArray path;  // empty: the program was not found
    std::vector<QByteArray> arguments;
    std::vector<QByteArray> environment;

    SpawnRequest(const QString& program, const QStringList& args) {
        arguments.push_back(QFile::encodeName(program));
        for (const QString& a : args) arguments.push_back(QFile::encodeName(a));
        for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
        path = Resolve(arguments.front());
    }

    // As execvp looks: a name with a slash as it is, else the first executable file of that
    // name in PATH.
    static QByteArray Resolve(const QByteArray& name) {
        if (name.isEmpty()) return {};
        if (name.contains('/')) return name;
        const char* searchPath = ::getenv("PATH");
        const QByteArray dirs = searchPath ? QByteArray(searchPath) : QByteArray("/bin:/usr/bin");
        for (const QByteArray& dir : dirs.split(':')) {
            const QByteArray candidate = (dir.isEmpty() ? QByteArray(".") : dir) + '/' + name;
            struct stat st {};
            if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.constData(), X_OK) == 0)
                return candidate;
        }
        return {};
    }
};

struct Child {
    pid_t pid = -1;
    int fd = -1;  // read end of the pipe holding standard output and error
};

Child Spawn(SpawnRequest& request) {
    if (request.path.isEmpty()) return {};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<char*> argv;
    for (QByteArray& a : request.arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& e : request.environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, request.path.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child holds the only write end now: end of file means it is done.
    CloseFd(fds[1]);
    if (spawned != 0) {
        CloseFd(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

QByteArray ReadAll(int fd) {
    QByteArray output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return output;
}

void Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reads a child to its end and reaps it; an empty output for one that never started.
QByteArray Finish(Child& child) {
    if (child.pid < 0) return {};
    QByteArray output = ReadAll(child.fd);
    CloseFd(child.fd);
    Reap(std::exchange(child.pid, -1));
    return output;
}

// For a child nobody wants the output of any more.
void Stop(Child& child) {
    if (child.pid < 0) return;
    ::kill(child.pid, SIGKILL);
    CloseFd(child.fd);
    Reap(std::exchange(child.pid, -1));
}

// One Start, shared by the caller's handle and the spawning thread.
struct Job {
    explicit Job(SpawnRequest r) : request(std::move(r)) {}
    SpawnRequest request;
    std::mutex mutex;
    std::condition_variable spawned;
    bool done = false;       // the spawn was tried; `child` holds its outcome
    bool abandoned = false;  // the handle is gone
    Child child;
};

class ThreadStartedProcess : public RunningProcess {
  public:
    explicit ThreadStartedProcess(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    ~ThreadStartedProcess() override {
        std::unique_lock lock(job_->mutex);
        if (!job_->done) {
            job_->abandoned = true;  // the spawning thread stops it
            return;
        }
        lock.unlock();
        Stop(job_->child);
    }
    ThreadStartedProcess(const ThreadStartedProcess&) = delete;
    ThreadStartedProcess& operator=(const ThreadStartedProcess&) = delete;

    QByteArray Wait() override {
        {
            std::unique_lock lock(job_->mutex);
            job_->spawned.wait(lock, [this] { return job_->done; });
        }
        return Finish(job_->child);
    }

  private:
    std::shared_ptr<Job> job_;
};

}  // namespace

class PosixProcessRunner::Spawner {
  public:
    Spawner() : thread_(WithSignalStack([this] { Loop(); })) {}
    ~Spawner() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Add(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

  private:
    void Loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // Jobs queued before the end are still spawned: their handles wait for them.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            Child child;
            {
                std::lock_guard lock(job->mutex);
                if (job->abandoned) continue;
            }
            child = Spawn(job->request);
            std::unique_lock lock(job->mutex);
            if (job->abandoned) {
                lock.unlock();
                Stop(child);
                continue;
            }
            job->child = child;
            job->done = true;
            lock.unlock();
            job->spawned.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

PosixProcessRunner::PosixProcessRunner() = default;
PosixProcessRunner::~PosixProcessRunner() = default;

QByteArray PosixProcessRunner::Run(const QString& program, const QStringList& arguments) {
    SpawnRequest request(program, arguments);
    Child child = Spawn(request);
    return Finish(child);
}

std::unique_ptr<RunningProcess> PosixProcessRunner::Start(const QString& program,
                                                          const QStringList& arguments) {
    auto job = std::make_shared<Job>(SpawnRequest(program, arguments));
    if (!spawner_) spawner_ = std::make_unique<Spawner>();
    spawner_->Add(job);
    return std::make_unique<ThreadStartedProcess>(std::move(job));
}

ProcessRunner& CurrentProcessRunner() {
    return ServiceOr<PosixProcessRunner>(&Services::processRunner);
}

}  // namespace rb
