#include "reporting/CrashReporterProcess.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/os/LinuxSystemInfo.h"
#include "platform/ui/Application.h"
#include "reporting/BugReporter.h"

extern char** environ;

namespace crashreporter {

namespace {

// The stack of the crashed thread reaches the reporter on this descriptor.
constexpr int kStackFd = 3;
constexpr int kMaxFrames = 128;
constexpr size_t kAltStackSize = 256 * 1024;

// Everything the crash paths read, made before any handler is armed and never freed (a
// handler may still be reading an older one).
struct Prepared {
    std::string executable;
    std::string programName;
    std::vector<std::string> environment;
    std::vector<char*> envp;
};

std::atomic<const Prepared*> g_prepared{nullptr};
std::vector<std::unique_ptr<Prepared>>& AllPrepared() {
    static std::vector<std::unique_ptr<Prepared>> all;
    return all;
}

thread_local bool t_altStackSet = false;

void SetAltStack() {
    if (t_altStackSet) return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) == 0) {
        t_altStackSet = true;
    } else {
        munmap(memory, kAltStackSize);
    }
}

// ---- async-signal-safe helpers ----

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

[[noreturn]] void ExecReporter(const Prepared& prepared, int stackFd, pid_t parent,
                               char* const* argv) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The reporter ends with the thread that waits for it, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kFailed);
    if (stackFd < 0) {
        close(kStackFd);
    } else if (stackFd == kStackFd) {
        fcntl(kStackFd, F_SETFD, 0);
    } else if (dup2(stackFd, kStackFd) < 0) {
        _exit(kFailed);
    }
    if (close_range(kStackFd + 1, ~0U, 0) != 0) {
        for (int fd = kStackFd + 1; fd < 1024; ++fd) close(fd);
    }
    char* const* envp = prepared.envp.data();
    // /proc/self/exe is this very program even when its file was replaced since it started.
    execve("/proc/self/exe", argv, envp);
    execve(prepared.executable.c_str(), argv, envp);
    _exit(127);
}

// ---- reporter mode ----

QStringList ReadStack() {
    QStringList stack;
    // Only the crashed process's pipe; anything else on that number is not ours to read.
    struct stat info {};
    if (fstat(kStackFd, &info) != 0 || !S_ISFIFO(info.st_mode)) return stack;
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(kStackFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    close(kStackFd);
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) stack << rb::ReadableFrame(line);
    return stack;
}

// A window needs a display; a platform that draws into memory shows nobody anything.
bool DisplayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    if (!platform.isEmpty()) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace

void Prepare() {
    SetAltStack();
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
    g_prepared.store(prepared.get());
    AllPrepared().push_back(std::move(prepared));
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

    char* argv[] = {const_cast<char*>(prepared->executable.c_str()),
                    const_cast<char*>(kReporterArgument), const_cast<char*>(reason), nullptr};
    const pid_t parent = getpid();
    const pid_t child = _Fork();
    if (child == 0) ExecReporter(*prepared, fds[0], parent, argv);
    if (fds[0] >= 0) close(fds[0]);

    bool shown = false;
    if (child > 0) {
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        shown = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == kShown;
    }
    if (!shown) WriteFailureLine(prepared, reason);
    errno = savedErrno;
}

std::optional<int> RunIfReporter(int& argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], kReporterArgument) != 0) return std::nullopt;
    // A failing reporter leaves no core file behind; the crashed process reports the failure.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const QString reason = QString::fromLocal8Bit(argv[2]);
    const QStringList stack = ReadStack();
    if (!DisplayAvailable()) return kNoDisplay;

    rb::RuntimeInit(argc, argv);
    int code = kShown;
    {
        rb::Application application;
        rb::RuntimeRegisterAppObject(&application);
        // The details describe the crashed program, which waits until this process ends.
        rb::LinuxSystemInfo crashed(QStringLiteral("/"), {}, getppid());
        rb::Services services = rb::CurrentServices();
        services.systemInfo = &crashed;
        const rb::ScopedServices scope(services);
        try {
            BugReporter::ShowExceptionReporter(reason, QString(), stack);
        } catch (const rb::RuntimeException&) {
            code = kFailed;
        }
        rb::ReleaseWindows();
    }
    rb::RuntimeExit();
    return code;
}

}  // namespace crashreporter
