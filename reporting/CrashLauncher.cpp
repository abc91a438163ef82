#include "reporting/CrashLauncher.h"

#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/SignalStack.h"
#include "platform/os/CrashKitMBS.h"

extern char** environ;

namespace crashreporter {

namespace {

constexpr int kMaxFrames = 128;

// Everything the crash paths read, made before any handler is armed and never freed: a
// handler may still be reading an older one, or run while the process exits.
struct Prepared {
    std::string executable;
    std::string programName;
    std::vector<std::string> environment;
    std::vector<char*> envp;
    const Prepared* older = nullptr;  // kept reachable, never freed
};

std::atomic<const Prepared*> g_prepared{nullptr};

void WriteAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void WriteFailureLine(const Prepared* prepared, const char* reason) {
    WriteAll(STDERR_FILENO, prepared != nullptr ? prepared->programName.c_str() : "Kelvaro");
    WriteAll(STDERR_FILENO, ": ");
    WriteAll(STDERR_FILENO, reason);
    WriteAll(STDERR_FILENO, "; the crash report could not be shown\n");
}

// The child's two pipe ends go to fixed numbers; each is first moved above them, as either
// may sit on the other's number.
bool MoveAbove(int& fd) {
    if (fd < 0) return true;
    fd = fcntl(fd, F_DUPFD, kReadyFd + 1);
    return fd >= 0;
}
// Puts `fd` on `target`, or closes `target` when there is no `fd`.
bool PlaceAt(int fd, int target) {
    if (fd < 0) return close(target) == 0 || errno == EBADF;
    return dup2(fd, target) == target;
}

[[noreturn]] void ExecReporter(const Prepared& prepared, int stackFd, int readyFd, pid_t parent,
                               char* const* argv) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The reporter ends with the thread that waits for it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kFailed);
    if (!MoveAbove(stackFd) || !MoveAbove(readyFd) || !PlaceAt(stackFd, kStackFd) ||
        !PlaceAt(readyFd, kReadyFd))
        _exit(kFailed);
    if (close_range(kReadyFd + 1, ~0U, 0) != 0) {
        for (int fd = kReadyFd + 1; fd < 1024; ++fd) close(fd);
    }
    char* const* envp = prepared.envp.data();
    // /proc/self/exe is this very program even when its file was replaced since it started.
    execve("/proc/self/exe", argv, envp);
    execve(prepared.executable.c_str(), argv, envp);
    _exit(127);
}

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

enum class Window { kUp, kGone, kNotUp };

// Waits until the reporter says on `readyFd` that its window is up, or closes it by ending.
Window WaitForWindow(int readyFd) {
    const long long deadline = NowMs() + kWindowUpBoundMs;
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) return Window::kNotUp;
        pollfd poller{readyFd, POLLIN, 0};
        const int n = poll(&poller, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Window::kGone;
        if (n == 0) return Window::kNotUp;
        char byte = 0;
        ssize_t got;
        do {
            got = read(readyFd, &byte, 1);
        } while (got < 0 && errno == EINTR);
        return got == 1 ? Window::kUp : Window::kGone;
    }
}

pid_t WaitForExit(pid_t child, int* status) {
    pid_t waited;
    do {
        waited = waitpid(child, status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited;
}

// The X connection of the windows' thread, noted for the crash path (rb::NoteDisplayConnection).
// libxcb is the platform plugin's, loaded by it: looked up there rather than linked.
void NoteX11Connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    void* xcb = dlopen("libxcb.so.1", RTLD_NOLOAD | RTLD_LAZY);
    if (xcb == nullptr) return;
    using FileDescriptorOf = int (*)(xcb_connection_t*);
    if (auto fdOf = reinterpret_cast<FileDescriptorOf>(dlsym(xcb, "xcb_get_file_descriptor")))
        rb::NoteDisplayConnection(fdOf(x11->connection()));
    dlclose(xcb);
}

}  // namespace

void Prepare() {
    rb::KeepSignalStackForLife();
    // The first call loads the unwinder; later calls from a signal handler must not.
    void* frames[2];
    backtrace(frames, 2);

    auto prepared = std::make_unique<Prepared>();
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) prepared->executable.assign(path, static_cast<size_t>(n));
    const size_t slash = prepared->executable.rfind('/');
    prepared->programName =
        slash == std::string::npos ? prepared->executable : prepared->executable.substr(slash + 1);
    if (prepared->programName.empty()) prepared->programName = "Kelvaro";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        prepared->environment.emplace_back(*e);
    for (std::string& e : prepared->environment) prepared->envp.push_back(e.data());
    prepared->envp.push_back(nullptr);
    prepared->older = g_prepared.load();
    g_prepared.store(prepared.release());
    NoteX11Connection();
}

void ReportAndWait(const char* reason) noexcept {
    const int savedErrno = errno;
    const Prepared* prepared = g_prepared.load();
    if (prepared == nullptr) {
        WriteFailureLine(prepared, reason);
        errno = savedErrno;
        return;
    }

    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) == 0) {
        // A stack larger than the pipe holds is cut short rather than blocking the crash.
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        // Frame 0 is this function.
        if (count > 1) backtrace_symbols_fd(frames + 1, count - 1, fds[1]);
        close(fds[1]);
    } else {
        fds[0] = -1;
    }

    // Without this pipe the reporter cannot tell that its window is up: then it is waited for
    // without bound, as for a window that is up.
    int ready[2] = {-1, -1};
    if (pipe2(ready, O_CLOEXEC) != 0) ready[0] = ready[1] = -1;

    char* argv[] = {const_cast<char*>(prepared->executable.c_str()),
                    const_cast<char*>(kReporterArgument), const_cast<char*>(reason), nullptr};
    const pid_t parent = getpid();
    const pid_t child = _Fork();
    if (child == 0) ExecReporter(*prepared, fds[0], ready[1], parent, argv);
    if (fds[0] >= 0) close(fds[0]);
    if (ready[1] >= 0) close(ready[1]);
    // A crash on the windows' thread may leave a menu, popup or drag holding the keyboard and
    // pointer; with the connection gone the display server drops those grabs before the
    // report window comes up.
    if (child > 0) rb::DropDisplayConnection();

    bool shown = false;
    if (child > 0) {
        const Window window = ready[0] >= 0 ? WaitForWindow(ready[0]) : Window::kUp;
        // A reporter stuck before its window (no memory for its threads, a display that does
        // not answer) would hold the crashed process for ever.
        if (window == Window::kNotUp) kill(child, SIGKILL);
        int status = 0;
        const pid_t waited = WaitForExit(child, &status);
        shown = window != Window::kNotUp && waited == child && WIFEXITED(status) &&
                WEXITSTATUS(status) == kShown;
    }
    if (ready[0] >= 0) close(ready[0]);
    if (!shown) WriteFailureLine(prepared, reason);
    errno = savedErrno;
}

}  // namespace crashreporter
