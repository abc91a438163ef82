// A small program that arms the crash reporter like Kelvaro does and then fails in the way its
// argument names. Not part of the bundle: the crash tests and the reliability script run it.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "reporting/BugReporter.h"
#include "reporting/CrashReporterProcess.h"

namespace {

// Hands escaped exceptions to the crash reporter, as the application object does.
class CrashApp : public rb::Application {
  public:
    bool Event_UnhandledException(const rb::RuntimeException& error) override {
        return BugReporter::UnhandledException(error, QString());
    }
};

}  // namespace

// Outside the anonymous namespace, so the exported symbols name them in the stack.
volatile bool g_keepGoing = true;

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

[[noreturn]] __attribute__((noinline)) void ThrowCxx() {
    throw std::runtime_error("not caught by anyone");
}

int main(int argc, char** argv) {
    if (std::optional<int> code = crashreporter::RunIfReporter(argc, argv)) return *code;
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s signal-N | null | stack-overflow | divide-by-zero | cxx-main | "
                     "cxx-handler | cxx-thread | unhandled\n",
                     argv[0]);
        return 64;
    }
    const char* how = argv[1];
    int qtArgc = 1;
    rb::RuntimeInit(qtArgc, argv);
    CrashApp app;
    rb::RuntimeRegisterAppObject(&app);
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
