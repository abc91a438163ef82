#include "platform/os/CrashKitMBS.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

#include "platform/base/MainBundle.h"
#include "platform/base/Plist.h"
#include "platform/base/Services.h"

namespace rb {

namespace {

constexpr int kMaxSignal = 31;

// The kit numbers signals as Mac OS X does. Most numbers mean the same on Linux, but not all:
// a bus error is 10 there and 7 here, where 10 is SIGUSR1. The Linux signal for each Mac OS X
// number; 0 where Linux has no such signal (SIGEMT, SIGINFO).
constexpr std::array<int, kMaxSignal + 1> kLinuxOfMac = {
    0,       SIGHUP,  SIGINT,    SIGQUIT, SIGILL,   SIGTRAP, SIGABRT, 0,
    SIGFPE,  SIGKILL, SIGBUS,    SIGSEGV, SIGSYS,   SIGPIPE, SIGALRM, SIGTERM,
    SIGURG,  SIGSTOP, SIGTSTP,   SIGCONT, SIGCHLD,  SIGTTIN, SIGTTOU, SIGIO,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGWINCH, 0,       SIGUSR1, SIGUSR2};

int LinuxSignal(int mac) {
    return mac >= 1 && mac <= kMaxSignal ? kLinuxOfMac[static_cast<size_t>(mac)] : 0;
}

// Async-signal-safe.
int MacSignal(int number) {
    for (int mac = 1; mac <= kMaxSignal; ++mac)
        if (kLinuxOfMac[static_cast<size_t>(mac)] == number) return mac;
    return number;
}

// Indexed by the Linux number (its standard signals are 1 to 31 as well).
std::array<std::atomic<SignalHandlerMBS*>, kMaxSignal + 1> g_signalObjects{};
std::atomic<GlobalExceptionHandlerMBS*> g_exceptionObject{nullptr};
std::terminate_handler g_previousTerminate = nullptr;
bool g_terminateInstalled = false;
// The thread (kernel id) that ends the process after its crash report; 0 while none does.
std::atomic<pid_t> g_endOwner{0};
bool g_exitHookInstalled = false;

pid_t ThisThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// A return from main runs the main thread's thread_local destructors before any exit handler:
// this one holds that end while another thread reports. Only the main thread gets it, as it
// ends only with the process; another thread's would hold its ordinary end as well.
struct MainThreadHold {
    ~MainThreadHold();
};

void ArmMainThreadHold() {
    if (ThisThread() != getpid()) return;
    thread_local MainThreadHold hold;
    static_cast<void>(hold);
}

// The display connection of the thread that runs the windows (NoteDisplayConnection).
std::atomic<int> g_displayFd{-1};
std::atomic<pid_t> g_displayThread{0};
dev_t g_displayDevice = 0;
ino_t g_displayInode = 0;

[[noreturn]] void WaitForOwner() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    // The windows' thread stops here for good: a menu or drag it had open would keep the
    // report window from the keyboard and pointer.
    DropDisplayConnection();
    for (;;) pause();
}

// exit() and quick_exit() on a thread other than the one reporting: that thread ends the
// process, with 1, once the report closes.
void HoldExitWhileReporting() {
    const pid_t owner = g_endOwner.load();
    if (owner != 0 && owner != ThisThread()) WaitForOwner();
}

MainThreadHold::~MainThreadHold() {
    HoldExitWhileReporting();
}

// The C library's own exit or quick_exit, once this thread may end the process.
[[noreturn]] void EndThroughLibrary(const char* name, int code) {
    HoldExitWhileReporting();
    using End = void (*)(int);
    if (auto end = reinterpret_cast<End>(dlsym(RTLD_NEXT, name))) end(code);
    _exit(code);
}

// exit() and quick_exit() themselves are replaced below, and a return from main meets the main
// thread's own hold (ArmMainThreadHold) before any exit handler runs. The holds among the exit
// handlers are only for an end that gets past both (exit called from inside the C library): as
// handlers run newest first, the one registered when the handlers are armed runs after those
// registered later, and this one, registered before anything of the program, last of all.
__attribute__((constructor(101))) void HoldExitAtTheVeryEnd() {
    std::atexit(HoldExitWhileReporting);
}

void OnSignal(int n) {
    SignalHandlerMBS* object = g_signalObjects[static_cast<size_t>(n)].load();
    if (object != nullptr) object->Event_Signal(MacSignal(n));
    // Nobody ended the process: let the signal do what it would have done without us.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(n, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, n);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(n);
}

[[noreturn]] void OnTerminate() {
    const std::terminate_handler previous = g_previousTerminate;
    std::set_terminate(previous);
    if (GlobalExceptionHandlerMBS* object = g_exceptionObject.load()) object->Event_GotException();
    if (previous != nullptr) previous();
    std::abort();
}

}  // namespace

SignalHandlerMBS::~SignalHandlerMBS() {
    for (auto& slot : g_signalObjects) {
        SignalHandlerMBS* self = this;
        slot.compare_exchange_strong(self, nullptr);
    }
}

namespace {

// The handlers of the whole process.
class WholeProcess : public ProcessHandlers {
  public:
    bool InstallSignal(int number, SignalHandlerMBS*) override {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        // No second signal interrupts a handler on its thread: it is taken by another thread,
        // which waits (TakeProcessEnd), or stays pending.
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_ONSTACK;
        if (!g_exitHookInstalled) {
            g_exitHookInstalled = true;
            std::atexit(HoldExitWhileReporting);
            std::at_quick_exit(HoldExitWhileReporting);
            ArmMainThreadHold();
        }
        return sigaction(number, &action, nullptr) == 0;
    }
    void InstallTerminate(GlobalExceptionHandlerMBS*) override {
        if (g_terminateInstalled) return;
        g_terminateInstalled = true;
        g_previousTerminate = std::set_terminate(OnTerminate);
    }
};

ProcessHandlers& Handlers() {
    // Never destroyed: handlers may be asked for while the process exits.
    static ProcessHandlers* const whole = new WholeProcess();
    ProcessHandlers* installed = CurrentServices().processHandlers;
    return installed != nullptr ? *installed : *whole;
}

// Whether signal `number` still has its default action (nobody handles or ignores it).
// Async-signal-safe.
bool HasDefaultAction(int number) {
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

}  // namespace

bool SignalHandlerMBS::SetEventHandler(int n) {
    const int number = LinuxSignal(n);
    if (number == 0) return false;
    // The receiver first: the signal may come the moment the handler is in place.
    std::atomic<SignalHandlerMBS*>& slot = g_signalObjects[static_cast<size_t>(number)];
    SignalHandlerMBS* const earlier = slot.exchange(this);
    if (Handlers().InstallSignal(number, this)) return true;
    SignalHandlerMBS* self = this;
    slot.compare_exchange_strong(self, earlier);
    return false;
}

void SignalHandlerMBS::Event_Signal(int) {}

GlobalExceptionHandlerMBS::GlobalExceptionHandlerMBS() {
    g_exceptionObject.store(this);
    Handlers().InstallTerminate(this);
}

GlobalExceptionHandlerMBS::~GlobalExceptionHandlerMBS() {
    GlobalExceptionHandlerMBS* self = this;
    g_exceptionObject.compare_exchange_strong(self, nullptr);
}

void ExitMBS(int code) {
    HoldExitWhileReporting();
    _exit(code);
}

void TakeProcessEnd() noexcept {
    // From here on no signal interrupts this thread: the exception path does not run inside a
    // handler, and a signal taken while its report is up would start a report of its own.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    const pid_t self = ThisThread();
    pid_t expected = 0;
    if (g_endOwner.compare_exchange_strong(expected, self)) {
        IgnoreOutsideSignals();
        // SIGINT and SIGQUIT stay the user's way to stop at once, even when no other thread is
        // left to take them: with their default action they end the process, not interrupt it.
        sigset_t stop;
        sigemptyset(&stop);
        for (int number : {SIGINT, SIGQUIT})
            if (HasDefaultAction(number)) sigaddset(&stop, number);
        pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
        return;
    }
    if (expected == self) return;
    WaitForOwner();
}

namespace {

bool IsOutsideSignal(int number) {
    switch (number) {
        case SIGHUP:
        case SIGUSR1:
        case SIGUSR2:
        case SIGPIPE:
        case SIGALRM:
        case SIGSTKFLT:
        case SIGXCPU:
        case SIGXFSZ:
        case SIGVTALRM:
        case SIGPROF:
        case SIGIO:
        case SIGPWR:
            return true;
        default:
            return number >= SIGRTMIN && number <= SIGRTMAX;
    }
}

void Drop(int) {}

}  // namespace

void IgnoreOutsideSignals() noexcept {
    for (int number = 1; number <= SIGRTMAX; ++number) {
        if (!IsOutsideSignal(number) || !HasDefaultAction(number)) continue;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(number, &ignore, nullptr);
    }
}

void SwallowOutsideSignals() noexcept {
    struct sigaction drop {};
    drop.sa_handler = Drop;
    sigemptyset(&drop.sa_mask);
    drop.sa_flags = SA_RESTART;
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (IsOutsideSignal(number)) sigaction(number, &drop, nullptr);
}

void NoteDisplayConnection(int fd) {
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return;
    g_displayFd.store(-1);
    g_displayDevice = info.st_dev;
    g_displayInode = info.st_ino;
    g_displayThread.store(ThisThread());
    g_displayFd.store(fd);
}

void DropDisplayConnection() noexcept {
    const int fd = g_displayFd.load();
    if (fd < 0 || g_displayThread.load() != ThisThread()) return;
    // The program may have closed its connection since, and the number may now be another's.
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_dev != g_displayDevice || info.st_ino != g_displayInode)
        return;
    const int savedErrno = errno;
    shutdown(fd, SHUT_RDWR);
    errno = savedErrno;
}

FolderItemPtr LogsFolderMBS(int domain) {
    if (domain != 0) return nullptr;
    const QString path = QDir::homePath() + QStringLiteral("/Library/Logs");
    if (!QFileInfo(path).isDir()) return nullptr;
    return FolderItem::Make(path);
}

QString ApplicationNameMBS() {
    const QString plist = MainBundlePath(QStringLiteral("Info.plist"));
    const QString name =
        plist.isEmpty() ? QString() : PlistString(plist, QStringLiteral("CFBundleName"));
    return name.isEmpty() ? QFileInfo(ExecutablePath()).fileName() : name;
}

bool ProcessHandlersEnabled() {
    return CurrentServices().processHandlers == nullptr;
}

}  // namespace rb

// exit() and quick_exit() of every caller in the process (the program, Qt, a library) come here
// first: on a thread other than the one reporting they wait before any exit handler has run, so
// nothing that the open windows use is destroyed.
extern "C" [[noreturn]] void exit(int code) noexcept {
    rb::EndThroughLibrary("exit", code);
}

extern "C" [[noreturn]] void quick_exit(int code) noexcept {
    rb::EndThroughLibrary("quick_exit", code);
}
