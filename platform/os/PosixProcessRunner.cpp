#include "platform/os/PosixProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/PathBytes.h"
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
        // Paths among the arguments carry their bytes as PathBytes.h gives them.
        arguments.push_back(EncodePath(program));
        for (const QString& a : args) arguments.push_back(EncodePath(a));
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

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kNoDeadline = Clock::time_point::max();

// How long a stopped program is given to be reaped on the caller's thread; one that the kernel
// holds longer (a read of a volume that never answers) is left to the runner's thread to reap.
constexpr auto kReapGrace = std::chrono::milliseconds(50);

struct Child {
    pid_t pid = -1;  // until reaped
    int fd = -1;     // read end of the pipe holding standard output and error, until its end
    QByteArray output;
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
    return {pid, fds[0], {}};
}

// Milliseconds to `deadline` for poll, rounded up; -1 for none.
int PollTimeout(Clock::time_point deadline) {
    if (deadline == kNoDeadline) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

// Reads what the child wrote until the pipe's end (true) or `deadline` (false).
bool Drain(Child& child, Clock::time_point deadline) {
    char buffer[4096];
    while (child.fd >= 0) {
        pollfd p{child.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollTimeout(deadline));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) {
            if (Clock::now() >= deadline) return false;
            continue;
        }
        const ssize_t n = ::read(child.fd, buffer, sizeof buffer);
        if (n > 0)
            child.output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    CloseFd(child.fd);
    return true;
}

void Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reaps `pid` once it has ended, looking until `deadline`; false when it still runs then. No
// SIGCHLD handler is involved.
bool ReapBy(pid_t pid, Clock::time_point deadline) {
    if (deadline == kNoDeadline) {
        Reap(pid);
        return true;
    }
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Reads a child to its end and reaps it, by `deadline`; nothing when it has not ended by then
// (what it wrote so far stays in `child`). An empty output for one that never started.
std::optional<QByteArray> Finish(Child& child, Clock::time_point deadline = kNoDeadline) {
    if (!Drain(child, deadline)) return std::nullopt;
    if (child.pid >= 0) {
        if (!ReapBy(child.pid, deadline)) return std::nullopt;
        child.pid = -1;
    }
    return std::move(child.output);
}

struct Job;

// Stopped children that the kernel did not let go of within kReapGrace, and the spawns still
// to be made: what the runner's thread works on, shared with every handle.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    std::vector<pid_t> stopped;
    bool stopping = false;
};

// For a child nobody wants the output of any more. It is killed; one the kernel does not let
// go of at once (a read of a volume that never answers) is left to the runner's thread to
// reap, so that no caller waits for it and no thread has to be started for it.
void Stop(Child& child, Shared& shared) {
    CloseFd(child.fd);
    if (child.pid < 0) return;
    const pid_t pid = std::exchange(child.pid, -1);
    ::kill(pid, SIGKILL);
    if (ReapBy(pid, Clock::now() + kReapGrace)) return;
    {
        std::lock_guard lock(shared.mutex);
        shared.stopped.push_back(pid);
    }
    shared.wake.notify_one();
}

// One Start, shared by the caller's handle and the spawning thread.
struct Job {
    Job(SpawnRequest r, std::shared_ptr<Shared> s) : request(std::move(r)), shared(std::move(s)) {}
    SpawnRequest request;
    std::shared_ptr<Shared> shared;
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
        Stop(job_->child, *job_->shared);
    }
    ThreadStartedProcess(const ThreadStartedProcess&) = delete;
    ThreadStartedProcess& operator=(const ThreadStartedProcess&) = delete;

    QByteArray Wait() override { return WaitUntil(kNoDeadline).value_or(QByteArray()); }

    std::optional<QByteArray> WaitUntil(Clock::time_point deadline) override {
        {
            std::unique_lock lock(job_->mutex);
            const auto spawned = [this] { return job_->done; };
            if (deadline == kNoDeadline)
                job_->spawned.wait(lock, spawned);
            else if (!job_->spawned.wait_until(lock, deadline, spawned))
                return std::nullopt;
        }
        return Finish(job_->child, deadline);
    }

  private:
    std::shared_ptr<Job> job_;
};

// A program that could not be started: its output is empty, as for a missing program.
class NotStarted : public RunningProcess {
  public:
    QByteArray Wait() override { return {}; }
};

}  // namespace

// One thread that spawns the programs in the order they were asked for and reaps the stopped
// ones that did not end at once, looking again at growing intervals while any is left.
class PosixProcessRunner::Spawner {
  public:
    // Throws std::system_error when no thread can be started.
    Spawner() : shared_(std::make_shared<Shared>()), thread_(WithSignalStack([this] { Loop(); })) {}
    // Stopped children that have still not ended stay unreaped from here on.
    ~Spawner() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->wake.notify_one();
        thread_.join();
    }

    std::shared_ptr<Job> Add(SpawnRequest request) {
        auto job = std::make_shared<Job>(std::move(request), shared_);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->jobs.push_back(job);
        }
        shared_->wake.notify_one();
        return job;
    }

  private:
    static constexpr auto kFirstLook = std::chrono::milliseconds(10);
    static constexpr auto kLastLook = std::chrono::seconds(1);

    void Loop() {
        Shared& shared = *shared_;
        auto interval = std::chrono::milliseconds(kFirstLook);
        size_t stopped = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(shared.mutex);
                const auto due = [&] {
                    return shared.stopping || !shared.jobs.empty() ||
                           shared.stopped.size() > stopped;
                };
                if (shared.stopped.empty())
                    shared.wake.wait(lock, due);
                else if (!shared.wake.wait_for(lock, interval, due))
                    interval = std::min<std::chrono::milliseconds>(interval * 2, kLastLook);
                if (shared.stopped.size() > stopped) interval = kFirstLook;  // a new one
                std::erase_if(shared.stopped, [](pid_t pid) {
                    return ReapBy(pid, std::chrono::steady_clock::now());
                });
                stopped = shared.stopped.size();
                // Jobs queued before the end are still spawned: their handles wait for them.
                if (shared.jobs.empty()) {
                    if (shared.stopping) return;
                    continue;
                }
                job = std::move(shared.jobs.front());
                shared.jobs.pop_front();
            }
            {
                std::lock_guard lock(job->mutex);
                if (job->abandoned) continue;
            }
            Child child = Spawn(job->request);
            std::unique_lock lock(job->mutex);
            if (job->abandoned) {
                lock.unlock();
                Stop(child, shared);
                continue;
            }
            job->child = child;
            job->done = true;
            lock.unlock();
            job->spawned.notify_all();
        }
    }

    std::shared_ptr<Shared> shared_;
    std::thread thread_;  // last: it starts once everything above exists
};

PosixProcessRunner::PosixProcessRunner() = default;
PosixProcessRunner::~PosixProcessRunner() = default;

QByteArray PosixProcessRunner::Run(const QString& program, const QStringList& arguments) {
    SpawnRequest request(program, arguments);
    Child child = Spawn(request);
    return Finish(child).value_or(QByteArray());
}

std::unique_ptr<RunningProcess> PosixProcessRunner::Start(const QString& program,
                                                          const QStringList& arguments) {
    if (!spawner_) {
        try {
            spawner_ = std::make_unique<Spawner>();
        } catch (const std::system_error&) {
            // No thread to be had now (the user's process limit, no memory for its stack):
            // this program is not started, and a later Start tries again.
            return std::make_unique<NotStarted>();
        }
    }
    return std::make_unique<ThreadStartedProcess>(spawner_->Add(SpawnRequest(program, arguments)));
}

ProcessRunner& CurrentProcessRunner() {
    return ServiceOr<PosixProcessRunner>(&Services::processRunner);
}

}  // namespace rb
