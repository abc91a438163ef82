#pragma once

#include "platform/base/FolderItem.h"

namespace rb {

// Routes Unix signals to an event of an object. The event runs inside the signal handler, on
// the thread that took the signal (on its alternate signal stack when the thread has one),
// with every signal blocked on that thread: it may make async-signal-safe calls only. Signals
// go by their Mac OS X numbers both ways (10 is the bus error, SIGBUS), whatever this system
// numbers them.
class SignalHandlerMBS {
  public:
    SignalHandlerMBS() = default;
    virtual ~SignalHandlerMBS();
    SignalHandlerMBS(const SignalHandlerMBS&) = delete;
    SignalHandlerMBS& operator=(const SignalHandlerMBS&) = delete;

    // Installs the handler for signal n (1 to 31) with restartable system calls, all signals
    // blocked on its thread while it runs, on the alternate signal stack; this object then
    // receives n, replacing an earlier one. False when the system refuses (as for SIGKILL), has
    // no such signal, or n is out of range.
    bool SetEventHandler(int n);

    virtual void Event_Signal(int n);
};

// Raises GotException when a C++ exception is not caught. The first instance made in the
// process installs the terminate handler; the newest instance receives the event. The handler
// restores the terminate handler that was there before, then raises GotException on the thread
// whose exception was not caught; if the event returns, that earlier handler runs (it aborts).
class GlobalExceptionHandlerMBS {
  public:
    GlobalExceptionHandlerMBS();
    virtual ~GlobalExceptionHandlerMBS();
    GlobalExceptionHandlerMBS(const GlobalExceptionHandlerMBS&) = delete;
    GlobalExceptionHandlerMBS& operator=(const GlobalExceptionHandlerMBS&) = delete;

    virtual void Event_GotException() {}
};

// Ends the process at once with `code`: no exit handlers, no flushing. Async-signal-safe.
// When another thread has taken the end of the process (TakeProcessEnd), the calling thread
// waits for that thread to end it instead.
[[noreturn]] void ExitMBS(int code);

// Makes the calling thread the one that ends the process, for a crash report: the first call
// returns, as does every later call on that same thread. A call on any other thread never
// returns: that thread waits, with every signal blocked, until the owner ends the process.
// From the first call on, ExitMBS, exit(), quick_exit() and a return from main on any other
// thread wait as well, before any exit handler runs, so no other path ends the process or
// destroys what its windows use while the owner reports; and the signals of
// IgnoreOutsideSignals are ignored. Async-signal-safe. (For this, a program that links the kit
// has its own exit() and quick_exit(), which wait first and then call the C library's, and its
// main thread waits in a thread_local destructor once the handlers are armed.)
void TakeProcessEnd() noexcept;

// Signals that only come from outside the program (a closing terminal, a user's kill, a broken
// pipe, a resource limit) and whose default action ends the process: SIGHUP, SIGUSR1, SIGUSR2,
// SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR and the
// real-time signals. SIGINT and SIGQUIT stay the user's way to stop at once, SIGTERM the
// system's. Every one of them that still has its default action is ignored from now on, in this
// process and in the programs it starts. Async-signal-safe; TakeProcessEnd calls it.
void IgnoreOutsideSignals() noexcept;

// The same signals are caught and dropped from now on, whatever their action was; the programs
// this process starts begin with the default actions again. For the reporter process.
void SwallowOutsideSignals() noexcept;

// Notes `fd` as the display connection of the calling thread, the one that runs the windows.
// When that thread crashes (DropDisplayConnection) or waits for another thread's report to end
// the process, the connection is shut down: the display server then drops every grab of the
// keyboard and pointer that the thread's menus, popups or drags hold, and the windows of this
// process go away. Call it on that thread while the program is healthy.
void NoteDisplayConnection(int fd);

// Async-signal-safe. Shuts the noted display connection down when the calling thread is the one
// that noted it and the descriptor is still that connection; otherwise does nothing.
void DropDisplayConnection() noexcept;

// The Logs folder of a domain: 0 is the user's ~/Library/Logs. nullptr when the folder does
// not exist or the domain is unknown.
FolderItemPtr LogsFolderMBS(int domain);

// The application's name: CFBundleName of the bundle around the executable, else the
// executable's file name.
QString ApplicationNameMBS();

// Where the kit's handlers go (Services::processHandlers): by default into the whole process.
// A test that runs the program's start-up in its own process installs one that only notes
// what it was asked (tests/mock/FakeProcessHandlers.h).
class ProcessHandlers {
  public:
    virtual ~ProcessHandlers() = default;
    // Routes the Linux signal `number` to the kit's handler, for `receiver`; false when the
    // system refuses (as for SIGKILL and SIGSTOP).
    virtual bool InstallSignal(int number, SignalHandlerMBS* receiver) = 0;
    // Called by every new exception handler object: the kit's terminate handler is put in
    // place once, and `receiver` then gets GotException.
    virtual void InstallTerminate(GlobalExceptionHandlerMBS* receiver) = 0;
};

// Whether the kit's handlers go into the whole process (no stand-in installed).
bool ProcessHandlersEnabled();

}  // namespace rb
