#include "platform/os/CrashKitMBS.h"

#include <signal.h>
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

[[noreturn]] void WaitForOwner() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) pause();
}

// exit() and quick_exit() on a thread other than the one reporting: that thread ends the
// process, with 1, once the report closes.
void HoldExitWhileReporting() {
    const pid_t owner = g_endOwner.load();
    if (owner != 0 && owner != ThisThread()) WaitForOwner();
}

// Exit handlers run in the reverse order of their registration. The one registered when the
// handlers are armed holds an exit before the program's later objects are destroyed; this one,
// registered before anything of the program, holds an exit whose thread had already passed
// that point when another thread crashed.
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

}  // namespace

bool SignalHandlerMBS::SetEventHandler(int n) {
    const int number = LinuxSignal(n);
    if (number == 0 || !Handlers().InstallSignal(number, this)) return false;
    g_signalObjects[static_cast<size_t>(number)].store(this);
    return true;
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
    if (g_endOwner.compare_exchange_strong(expected, self) || expected == self) return;
    WaitForOwner();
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
