/*
 * Exceptions carry a message, an error number and the call stack taken at construction.
 * CaptureStack collects frames with backtrace, and ReadableFrame demangles each symbol where it
 * can.
 */
#include "platform/base/RuntimeException.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace rb {

// Skipping two frames drops CaptureStack and this constructor from the recorded stack.
RuntimeException::RuntimeException(QString message, int errorNumber)
    : Message(std::move(message)), ErrorNumber(errorNumber), Stack(CaptureStack(2)) {}

const char* RuntimeException::what() const noexcept {
    // Built on the first call and kept in what_, so the returned pointer stays valid while the
    // exception lives.
    if (what_.isEmpty()) what_ = (ClassName() + QLatin1String(": ") + Message).toUtf8();
    return what_.constData();
}

QString ReadableFrame(const QByteArray& line) {
    const int open = line.indexOf('(');
    const int plus = line.indexOf('+', open);
    // A line like "app(_ZN2rb3FooEv+0x1a)" yields "_ZN2rb3FooEv", demangled to "rb::Foo()".
    // Without both marks, with an empty name, or when demangling fails, the raw line is kept.
    if (open < 0 || plus <= open + 1) return QString::fromLocal8Bit(line);
    const QByteArray mangled = line.mid(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !name) return QString::fromLocal8Bit(line);
    return QString::fromLocal8Bit(name.get());
}

QStringList CaptureStack(int skip) {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    QStringList stack;
    if (!symbols) return stack;
    for (int i = skip; i < n; ++i) stack << ReadableFrame(QByteArray(symbols.get()[i]));
    return stack;
}

}  // namespace rb
