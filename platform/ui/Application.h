#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "platform/base/FolderItem.h"

class QApplication;

namespace rb {

class MenuBar;
class RuntimeException;

// The application object. Exactly one is registered per process.
class Application {
  public:
    Application() = default;
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Raised once at start-up, before the default window is made.
    virtual void Event_Open() {}
    // Raised for every exception no handler caught; true = handled.
    virtual bool Event_UnhandledException(const RuntimeException&) { return false; }

    // The application's menu bar (not owned); windows that show a menu bar use it.
    MenuBar* GetMenuBar() const { return menuBar_; }
    void SetMenuBar(MenuBar* bar) { menuBar_ = bar; }

    // Binds the menu item `name` to `handler` (true = handled).
    void _AddMenuHandler(const QString& name, std::function<bool()> handler);
    const std::function<bool()>* MenuHandler(const QString& name) const;

    // The running executable; inside a bundle at Contents/MacOS/<name>.
    FolderItemPtr ExecutableFile() const;

    // Version properties, read from the bundle's Contents/Info.plist (CFBundleShortVersionString
    // "major.minor.bug", CFBundleVersion the build number, CFBundleGetInfoString the long form).
    int MajorVersion() const;
    int MinorVersion() const;
    int BugVersion() const;
    int NonReleaseVersion() const;
    QString ShortVersion() const;
    QString LongVersion() const;
    // The bundle's type and creator codes, as its PkgInfo holds them ("APPL????").
    QString PackageInfo() const;

  private:
    QString InfoString(const QString& key) const;
    int VersionPart(int index) const;

    MenuBar* menuBar_ = nullptr;
    std::map<QString, std::function<bool()>> menuHandlers_;
};

// Start-up and end of the framework runtime, in the order a program's entry point calls them.
void RuntimeInit(int& argc, char** argv);
void RuntimeRegisterAppObject(Application* app);  // not owned
Application* GetAppObject();
// Raises the application's Open event, then calls `lateStartup` (which makes the default window).
void RunFrameworkInitialization(const std::function<void()>& lateStartup);
// The event loop; returns when the application quits.
void RuntimeRun();
// Closes and deletes the remaining windows (their Close events run).
void ReleaseWindows();
// Ends the runtime and returns the exit code given to Quit.
int RuntimeExit();

// Runs `work` once, on the main thread, after the first widget painted from now on has been
// handed to the display: work that start-up can wait for, held back until the window shows.
// Needs the application (RuntimeInit); without one, `work` never runs.
void AfterFirstPaint(std::function<void()> work);

// Ends the event loop with `code` as the process's exit code.
void Quit(int code = 0);
bool Quitting();

}  // namespace rb
