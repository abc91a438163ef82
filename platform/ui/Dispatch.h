#pragma once

#include <functional>

namespace rb {

class RuntimeException;

// Runs `handler` the way every framework event runs: a RuntimeException escaping it is
// caught; EndException and ThreadEndException end the handler quietly; any other one goes
// to the application's UnhandledException event and, when that returns false, to the
// default handling (a message naming the exception, then quit with code 1). Any other C++
// exception is uncaught: std::terminate runs while it is still current. Returns false when
// the handler did not run to its end.
bool Dispatch(const std::function<void()>& handler);

// As Dispatch, for handlers with a result; `fallback` when the handler did not finish.
template <class T>
T DispatchResult(const std::function<T()>& handler, T fallback) {
    T result = fallback;
    Dispatch([&] { result = handler(); });
    return result;
}

// Hands `error` to the application object exactly as an escaped exception would be.
void ReportUnhandled(const RuntimeException& error);

}  // namespace rb
