// A small program that arms the crash reporter like Kelvaro does and then fails in the way its
// argument names. Not part of the bundle: the crash tests and the reliability script run it.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/RuntimeException.h"
#include "platform/base/SignalStack.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "reporting/BugReporter.h"
#include "reporting/ReporterMode.h"

namespace {

// Hands escaped exceptions to the crash reporter, as the application object does.
class CrashApp : public rb::Application {
  public:
    bool Event_UnhandledException(const rb::RuntimeException& error) override {
        return BugReporter::UnhandledException(error, QString());
    }
};

// An X display that accepts connections and never answers: a reporter sent there cannot show
// its window. Returns the display's name, or an empty one when no number was free.
std::string SilentDisplay() {
    for (int n = 600; n < 700; ++n) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return {};
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name that X clients try first; the server side is this very process.
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 8) == 0)
            return ":" + std::to_string(n);
        close(fd);
    }
    return {};
}

}  // namespace

// Outside the anonymous namespace, so the exported symbols name them in the stack.
volatile bool g_keepGoing = true;
volatile bool g_raiseDuringExit = false;

__attribute__((noinline)) void RaiseDuringExit() {
    raise(SIGTERM);
}

// The faults themselves stay uninstrumented, so a sanitizer build fails the same way.
__attribute__((no_sanitize("address", "undefined"), noinline)) void NullDereference() {
    volatile int* p = nullptr;
    *p = 1;
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int Recurse(int depth) {
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    if (g_keepGoing) return Recurse(depth + 1) + pad[0];
    return pad[0];
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int DivideByZero() {
    volatile int a = 1;
    volatile int b = 0;
    return a / b;
}

volatile bool g_crashThreadDuringExit = false;

// Whether thread `tid` of this process blocks SIGTERM: it is inside the crash handler.
bool InHandler(pid_t tid) {
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/status";
    FILE* status = std::fopen(path.c_str(), "r");
    if (status == nullptr) return false;
    char line[256];
    unsigned long long blocked = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "SigBlk:", 7) == 0) blocked = std::strtoull(line + 7, nullptr, 16);
    std::fclose(status);
    return (blocked & (1ULL << (SIGTERM - 1))) != 0;
}

// A worker crashes late in the exit; the exiting thread goes on only once that crash is in
// its handler, so the exit runs its last steps while the report is up.
void CrashThreadDuringExit() {
    std::atomic<pid_t> tid{0};
    std::thread(rb::WithSignalStack([&tid] {
        tid = gettid();
        NullDereference();
    })).detach();
    while (tid == 0 || !InHandler(tid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Made before main, so it goes late in the exit, after what the program made later.
struct RaiseAtExit {
    ~RaiseAtExit() {
        if (g_raiseDuringExit) RaiseDuringExit();
        if (g_crashThreadDuringExit) CrashThreadDuringExit();
    }
} g_raiseAtExit;

[[noreturn]] __attribute__((noinline)) void ThrowCxx() {
    throw std::runtime_error("not caught by anyone");
}

int main(int argc, char** argv) {
    if (std::optional<int> code = crashreporter::RunIfReporter(argc, argv)) return *code;
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s signal-N | null | stack-overflow | divide-by-zero | cxx-main | "
                     "cxx-handler | cxx-thread | unhandled | thread-null-quit | "
                     "thread-stack-overflow | two-crashes | exit-signal | exit-thread-crash | "
                     "stalled-reporter | menu-null | thread-crash-then-exit\n",
                     argv[0]);
        return 64;
    }
    const char* how = argv[1];
    int qtArgc = 1;
    rb::RuntimeInit(qtArgc, argv);
    CrashApp app;
    rb::RuntimeRegisterAppObject(&app);
    if (std::strcmp(how, "stalled-reporter") == 0) {
        // The reporter takes the environment as it is when the handlers are armed.
        const std::string display = SilentDisplay();
        if (display.empty()) return 64;
        setenv("DISPLAY", display.c_str(), 1);
    }
    BugReporter::init();
    std::fprintf(stderr, "armed\n");

    if (std::strncmp(how, "signal-", 7) == 0) {
        raise(std::atoi(how + 7));
    } else if (std::strcmp(how, "null") == 0) {
        NullDereference();
    } else if (std::strcmp(how, "stack-overflow") == 0) {
        std::printf("%d\n", Recurse(0));
    } else if (std::strcmp(how, "divide-by-zero") == 0) {
        std::printf("%d\n", DivideByZero());
    } else if (std::strcmp(how, "cxx-main") == 0) {
        ThrowCxx();
    } else if (std::strcmp(how, "cxx-handler") == 0) {
        // Not a RuntimeException: the event dispatch leaves it uncaught.
        rb::Dispatch([] { ThrowCxx(); });
    } else if (std::strcmp(how, "cxx-thread") == 0) {
        std::thread(ThrowCxx).join();
    } else if (std::strcmp(how, "thread-null-quit") == 0) {
        // A worker fails while the main window runs on; Ctrl+W then quits it with 0.
        QWidget window;
        window.setWindowTitle(QStringLiteral("kelvaro_crash_main"));
        window.resize(200, 100);
        QShortcut quit(QKeySequence(QStringLiteral("Ctrl+W")), &window);
        QObject::connect(&quit, &QShortcut::activated, [] { rb::Quit(0); });
        window.show();
        std::thread(rb::WithSignalStack(NullDereference)).detach();
        rb::RuntimeRun();
        std::fprintf(stderr, "quitting\n");
        rb::ReleaseWindows();
        return rb::RuntimeExit();
    } else if (std::strcmp(how, "menu-null") == 0) {
        // The main thread crashes while a popup menu it opened holds the keyboard and pointer.
        QWidget window;
        window.setWindowTitle(QStringLiteral("kelvaro_crash_main"));
        window.resize(200, 100);
        window.show();
        QMenu menu;
        menu.addAction(QStringLiteral("Ablage"));
        menu.addAction(QStringLiteral("Sichern"));
        QTimer poll;
        bool open = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (open) NullDereference();
            if (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) return;
            if (!menu.isVisible()) menu.popup(window.mapToGlobal(QPoint(10, 10)));
            open = QApplication::activePopupWidget() == &menu && menu.windowHandle() != nullptr &&
                   menu.windowHandle()->isExposed();
            if (open) std::fprintf(stderr, "menu open\n");
        });
        poll.start(20);
        rb::RuntimeRun();
    } else if (std::strcmp(how, "thread-crash-then-exit") == 0) {
        // A worker crashes while the main window runs on. Then the key "x" has another thread
        // call exit(), "z" quick_exit(), "q" has main return; "p" has the main thread paint and
        // answer. What the program made after arming leaves exit handlers, as Qt's statics do.
        std::atexit([] { std::fprintf(stderr, "exit handler ran\n"); });
        std::at_quick_exit([] { std::fprintf(stderr, "exit handler ran\n"); });
        QWidget window;
        window.setWindowTitle(QStringLiteral("kelvaro_crash_main"));
        window.resize(200, 100);
        QShortcut exitKey(QKeySequence(QStringLiteral("x")), &window);
        QObject::connect(&exitKey, &QShortcut::activated, [] {
            std::thread([] {
                std::fprintf(stderr, "exiting\n");
                std::exit(0);
            }).detach();
        });
        QShortcut quickExitKey(QKeySequence(QStringLiteral("z")), &window);
        QObject::connect(&quickExitKey, &QShortcut::activated, [] {
            std::thread([] {
                std::fprintf(stderr, "exiting\n");
                std::quick_exit(0);
            }).detach();
        });
        QShortcut quitKey(QKeySequence(QStringLiteral("q")), &window);
        QObject::connect(&quitKey, &QShortcut::activated, [] { rb::Quit(0); });
        QShortcut paintKey(QKeySequence(QStringLiteral("p")), &window);
        QObject::connect(&paintKey, &QShortcut::activated, [&window] {
            window.repaint();
            std::fprintf(stderr, "alive\n");
        });
        window.show();
        std::thread(rb::WithSignalStack(NullDereference)).detach();
        rb::RuntimeRun();
        std::fprintf(stderr, "exiting\n");
        return 0;
    } else if (std::strcmp(how, "thread-stack-overflow") == 0) {
        std::thread(rb::WithSignalStack([] { std::printf("%d\n", Recurse(0)); })).join();
    } else if (std::strcmp(how, "two-crashes") == 0) {
        std::thread(rb::WithSignalStack(NullDereference)).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::fprintf(stderr, "second crash\n");
        NullDereference();
    } else if (std::strcmp(how, "exit-signal") == 0 || std::strcmp(how, "exit-thread-crash") == 0) {
        // The orderly end of a program, as Kelvaro's: the runtime first, then exit.
        rb::ReleaseWindows();
        const int code = rb::RuntimeExit();
        g_raiseDuringExit = std::strcmp(how, "exit-signal") == 0;
        g_crashThreadDuringExit = !g_raiseDuringExit;
        std::fprintf(stderr, "exiting\n");
        std::exit(code);
    } else if (std::strcmp(how, "stalled-reporter") == 0) {
        NullDereference();
    } else if (std::strcmp(how, "unhandled") == 0) {
        rb::Dispatch([] { throw rb::OutOfBoundsException(QStringLiteral("index 3 of 2")); });
        // Continued: the handlers must still be armed.
        std::fprintf(stderr, "continued\n");
        NullDereference();
    } else {
        std::fprintf(stderr, "unknown case %s\n", how);
        return 64;
    }
    std::fprintf(stderr, "survived\n");
    return 0;
}
