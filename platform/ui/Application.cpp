/*
 * Holds the process-wide runtime state and the calls that drive it through one run. RuntimeInit
 * creates the QApplication and starts fontconfig setup on a side thread. RuntimeRegisterAppObject
 * records the Application object. RunFrameworkInitialization queues its Open event and the late
 * startup work, and RuntimeRun enters the event loop. RuntimeExit closes the windows, destroys the
 * QApplication and returns the code given to Quit. Version queries reread the bundle's Info.plist
 * on each call.
 */
#include "platform/ui/Application.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <system_error>
#include <thread>

#include "platform/base/MainBundle.h"
#include "platform/base/Plist.h"
#include "platform/base/SignalStack.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/StartupStyle.h"
#include "platform/ui/Window.h"

namespace rb {

namespace {

Application* g_app = nullptr;
std::unique_ptr<QApplication> g_qapp;
int g_exitCode = 0;
bool g_quitting = false;
// Reads fontconfig's configuration (about 4 ms) while Qt starts; the first font would
// otherwise wait for it. Joined at the latest when the program ends.
std::jthread g_fontSetup;

// Watches the application's events for the first paint of a widget. The paint is followed,
// in the same pass, by the flush to the display; the work is queued behind both.
class FirstPaintWatch : public QObject {
  public:
    explicit FirstPaintWatch(std::function<void()> work)
        : QObject(QCoreApplication::instance()), work_(std::move(work)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets every event through, so the watch never consumes one. The filter is
        // removed before queuing, so a second paint cannot queue the work again.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && work_) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work_),
                                      Qt::QueuedConnection);
            work_ = nullptr;
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> work_;
};

}  // namespace

void AfterFirstPaint(std::function<void()> work) {
    // Nothing is installed without a QApplication or with empty work. The watch is parented to the
    // application, which frees it if no paint ever comes.
    if (QCoreApplication::instance() != nullptr && work) new FirstPaintWatch(std::move(work));
}

Application::~Application() {
    // A different Application being destroyed leaves the registered one in place.
    if (g_app == this) g_app = nullptr;
}

void Application::_AddMenuHandler(const QString& name, std::function<bool()> handler) {
    menuHandlers_[name] = std::move(handler);
}

const std::function<bool()>* Application::MenuHandler(const QString& name) const {
    auto it = menuHandlers_.find(name);
    return it == menuHandlers_.end() ? nullptr : &it->second;
}

FolderItemPtr Application::ExecutableFile() const {
    const QString path = ExecutablePath();
    if (path.isEmpty()) return nullptr;
    return FolderItem::Make(path);
}

QString Application::InfoString(const QString& key) const {
    const QString info = MainBundlePath(QStringLiteral("Info.plist"));
    if (info.isEmpty()) return {};
    return PlistString(info, key);
}

int Application::VersionPart(int index) const {
    const QStringList parts = ShortVersion().split(QLatin1Char('.'));
    // A missing part reads as 0, so for "2.1" BugVersion gives 0; a part that is not a number,
    // such as "1b", also gives 0.
    return index < parts.size() ? parts[index].toInt() : 0;
}

int Application::MajorVersion() const {
    return VersionPart(0);
}
int Application::MinorVersion() const {
    return VersionPart(1);
}
int Application::BugVersion() const {
    return VersionPart(2);
}
int Application::NonReleaseVersion() const {
    return InfoString(QStringLiteral("CFBundleVersion")).toInt();
}
QString Application::ShortVersion() const {
    return InfoString(QStringLiteral("CFBundleShortVersionString"));
}
QString Application::LongVersion() const {
    return InfoString(QStringLiteral("CFBundleGetInfoString"));
}
QString Application::PackageInfo() const {
    return InfoString(QStringLiteral("CFBundlePackageType")) +
           InfoString(QStringLiteral("CFBundleSignature"));
}

void RuntimeInit(int& argc, char** argv) {
    // Resetting the quit state lets a later init start a fresh run after Quit.
    g_exitCode = 0;
    g_quitting = false;
    if (QCoreApplication::instance() == nullptr) {
        // Only a head start: with no thread to be had, the first font reads the configuration.
        if (!g_fontSetup.joinable()) {
            try {
                g_fontSetup = std::jthread(WithSignalStack([] { FcInit(); }));
            } catch (const std::system_error&) {
            }
        }
        g_qapp = std::make_unique<QApplication>(argc, argv);
        QApplication::setStyle(new StartupStyle);
    }
    // Windows end when closed; the program decides itself when to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void RuntimeRegisterAppObject(Application* app) {
    g_app = app;
}

Application* GetAppObject() {
    return g_app;
}

void RunFrameworkInitialization(const std::function<void()>& lateStartup) {
    // Both are queued, so they run only inside RuntimeRun. lateStartup is skipped only if Quit
    // came before this call.
    if (g_app != nullptr) Dispatch([] { g_app->Event_Open(); });
    if (!g_quitting && lateStartup) Dispatch(lateStartup);
}

void RuntimeRun() {
    // QCoreApplication::exit does nothing when no loop is running, so an earlier Quit is honoured
    // through the flag here.
    if (g_quitting) return;
    QCoreApplication::exec();
}

void ReleaseWindows() {
    CloseAllWindows();
    // Deletions queued by closing the windows run now, while the QApplication still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int RuntimeExit() {
    ReleaseWindows();
    g_qapp.reset();
    return g_exitCode;
}

void Quit(int code) {
    // Only the first Quit counts; later exit codes are ignored.
    if (g_quitting) return;
    g_quitting = true;
    g_exitCode = code;
    QCoreApplication::exit(code);
}

bool Quitting() {
    return g_quitting;
}

}  // namespace rb
