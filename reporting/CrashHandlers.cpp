/*
 * Turns a routed signal or an uncaught C++ exception into a crash report: each handler claims the
 * process end, releases the memory reserve, waits in crashreporter::ReportAndWait, then exits with
 * 1.
 */
#include "reporting/CrashHandlers.h"

#include <cstring>

#include "reporting/CrashLauncher.h"
#include "reporting/MemoryReserve.h"

void SignalReason(int n, char* out) {
    char digits[12];
    int len = 0;
    // Negating in unsigned arithmetic keeps INT_MIN in range: -2147483648 gives ten digits, so the
    // longest text is 31 bytes with its terminator.
    unsigned value = n < 0 ? 0U - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
        digits[len++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* p = out;
    std::memcpy(p, "Signal ", 7);
    p += 7;
    if (n < 0) *p++ = '-';
    while (len > 0) *p++ = digits[--len];
    std::memcpy(p, " on Mac OS X", 13);
}

void MySignalHandlerMBS::Event_Signal(int n) {
    // One report per crash: a thread that fails while another reports waits here for good.
    rb::TakeProcessEnd();
    char reason[40];
    SignalReason(n, reason);
    BugReporterReserve().Release();
    crashreporter::ReportAndWait(reason);
    rb::ExitMBS(1);
}

void MyGlobalExceptionHandlerMBS::Event_GotException() {
    rb::TakeProcessEnd();
    BugReporterReserve().Release();
    crashreporter::ReportAndWait("C++ exception");
    rb::ExitMBS(1);
}
