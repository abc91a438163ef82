#pragma once

// Everything the program asks of the machine, gathered in one object, so that a test can
// replace any part of it and nothing else is process-wide.
//
// A default-made Services is the real machine: a member left empty (nullptr, empty string)
// stands for the Linux implementation kept beside its interface. Code asks through the
// accessor of each service (CurrentSystemInfo(), MacRoot(), System::DebugLog, MsgBox, ...),
// never through a global of its own. Tests install fakes with ScopedServices (tests/mock/
// FakeServices.h has one of each).
//
// A new service joins in three steps:
//  1. its interface in its own header (e.g. platform/base/Clock.h: class Clock {...}) and one
//     accessor beside the real implementation, returning the installed one or the real one:
//       Clock& CurrentClock() { return ServiceOr<SystemClock>(&Services::clock); }
//  2. one member line below, with a forward declaration:  Clock* clock = nullptr;
//  3. a fake in tests/mock/, added to FakeServices.

#include <QString>
#include <optional>

namespace rb {

class Clock;            // platform/base/Date.h; real: SystemClock beside it
class Desktop;          // platform/base/Desktop.h; real: Qt's, in platform/ui/Dialogs.cpp
class FeedTransport;    // platform/update/FeedTransport.h; real: .../HelperFeedTransport.h
class FileManager;      // platform/base/FileManager.h; real: platform/os/FreedesktopFileManager.h
class LogSink;          // platform/base/System.h; real: the system log
class NameResolver;     // platform/base/NameResolver.h; real: the network module's
class NetworkModule;    // platform/net/NetworkModule.h; real: the bundle's plug-in
class ProcessHandlers;  // platform/os/CrashKitMBS.h; real: beside it
class ProcessRunner;    // platform/base/ProcessRunner.h; real: platform/os/PosixProcessRunner.h
class SaveDialog;       // platform/base/SaveDialog.h; real: platform/ui/DesktopSaveDialog.h
class SystemInfo;       // platform/base/SystemInfo.h; real: platform/os/LinuxSystemInfo.h
class VolumeReads;      // platform/base/VolumeReader.h; real: the volume as it answers

class WebViewModule;  // platform/ui/WebView.h; real: the bundle's, in platform/ui/HTMLViewer.cpp

struct Services {
    SystemInfo* systemInfo = nullptr;        // the machine's facts
    Desktop* desktop = nullptr;              // message boxes, the browser, the keyboard's state
    LogSink* log = nullptr;                  // where System::DebugLog writes
    NameResolver* resolver = nullptr;        // host-name look-ups
    NetworkModule* network = nullptr;        // TCP connections and the system's resolver
    SaveDialog* saveDialog = nullptr;        // asks where to save a file
    Clock* clock = nullptr;                  // the current date and time
    ProcessRunner* processRunner = nullptr;  // runs other programs (the file tool)
    int fileToolLimitMs = 0;             // how long one run of the file tool may take; 0: 3 seconds
    FileManager* fileManager = nullptr;  // shows items in the desktop's file manager
    VolumeReads* volumeReads = nullptr;  // told of each read of the Mac volume; none: nothing
    int volumeReadLimitMs = 0;  // how long a scan's read of the volume may stall; 0: 3 seconds
    FeedTransport* feedTransport = nullptr;  // the update check's HTTP GETs
    QString macRoot{};         // folder standing for the Mac's "/"; empty: $KELVARO_ROOT or "/"
    QString executablePath{};  // the running program; empty: the real one
    // The backing scale factor of every window; empty: that of the screen a window is on.
    std::optional<double> backingScaleFactor{};
    // Where the crash reporter's signal and terminate handlers go; a test that runs the
    // program's start-up inside its own process installs one that only notes them.
    ProcessHandlers* processHandlers = nullptr;  // real: the whole process's

    WebViewModule* webViews = nullptr;  // the web engine behind HTMLViewer
};

// The services in use: the innermost installed ones, else the real machine.
const Services& CurrentServices();

// Installs `services` (not copied; it must outlive the scope, and may be changed while
// installed) until the scope ends, then reinstalls what was there before. Scopes nest.
class ScopedServices {
  public:
    explicit ScopedServices(const Services& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    const Services* previous_;
};

// The installed implementation of the service `member`, else the process's one `Real`.
template <class Real, class Interface>
Interface& ServiceOr(Interface* Services::*member) {
    if (Interface* installed = CurrentServices().*member) return *installed;
    static Real real;
    return real;
}

}  // namespace rb
