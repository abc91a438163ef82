#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>

namespace rb {

// Base of every exception the framework and the program raise. Carries the call stack
// captured where it was constructed, so a crash report can show where it came from.
class RuntimeException : public std::exception {
  public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0);

    QString Message;
    int ErrorNumber = 0;
    QStringList Stack;  // innermost frame first

    // The class name as a report shows it ("NilObjectException").
    virtual QString ClassName() const { return QStringLiteral("RuntimeException"); }
    const char* what() const noexcept override;

  private:
    mutable QByteArray what_;
};

#define RB_DECLARE_EXCEPTION(Name, Base)                                     \
    class Name : public Base {                                               \
      public:                                                                \
        using Base::Base;                                                    \
        QString ClassName() const override { return QStringLiteral(#Name); } \
    }

RB_DECLARE_EXCEPTION(NilObjectException, RuntimeException);
RB_DECLARE_EXCEPTION(IllegalCastException, RuntimeException);
RB_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException);
RB_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException);
RB_DECLARE_EXCEPTION(IOException, RuntimeException);
RB_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException);
// Ends the running handler quietly; the event dispatch swallows both.
RB_DECLARE_EXCEPTION(EndException, RuntimeException);
RB_DECLARE_EXCEPTION(ThreadEndException, RuntimeException);
// A failure reported by the native layer of a plugin operation.
RB_DECLARE_EXCEPTION(NSExceptionMBS, RuntimeException);

// Captures the current call stack as readable frames, skipping `skip` innermost frames.
QStringList CaptureStack(int skip = 0);
// One frame as backtrace_symbols writes it, with a C++ function name demangled
// ("prog(_ZN2rb3FooEv+0x12) [0x...]" -> "rb::Foo()"); any other text unchanged.
QString ReadableFrame(const QByteArray& line);

// Dereferences `p`, raising NilObjectException when it is null.
template <class T>
T& Deref(T* p) {
    if (p == nullptr) throw NilObjectException();
    return *p;
}
template <class P>
auto& Deref(const P& p) requires requires {
    p.get();
}
{
    if (!p) throw NilObjectException();
    return *p;
}

// Casts `p` to T*, raising NilObjectException for null and IllegalCastException when it
// is of another class.
template <class T, class U>
T* Cast(U* p) {
    if (p == nullptr) throw NilObjectException();
    auto* t = dynamic_cast<T*>(p);
    if (t == nullptr) throw IllegalCastException();
    return t;
}

}  // namespace rb
