/*
 * Starts the application. The constructor installs the menu bar, Event_Open sets up crash
 * reporting and then the update checker, and two menu actions show the About window or ask for an
 * update check. The updater u exists only when its framework loaded, and every path that uses it
 * checks for null first. The MLog calls mark progress through start-up.
 */
#include "app/App.h"

#include "app/AboutWindow.h"
#include "app/MenuBar1.h"
#include "platform/base/FolderItem.h"
#include "platform/base/MainBundle.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/update/SUUpdaterMBS.h"
#include "reporting/BugReporter.h"
#include "shell/Module1.h"

using Module1::MLog;

// menuBar_ keeps ownership of the menu bar for the App's whole life; SetMenuBar only receives its
// raw pointer.
App::App() : menuBar_(std::make_unique<MenuBar1>()) {
    SetMenuBar(menuBar_.get());
}
App::~App() = default;

App* App::Instance() {
    return rb::Cast<App>(rb::GetAppObject());
}

void App::Event_Open() {
    MLog(QStringLiteral("App.Open 1"));
    MLog(QStringLiteral("App.Open 2"));
    BugReporter::init();
    MLog(QStringLiteral("App.Open 3"));
    InitUpdate();
    MLog(QStringLiteral("App.Open 4"));
}

void App::InitUpdate() {
    // Either caught exception ends set-up early, and u may still be null. A framework exception is
    // shown to the user; a NilObjectException is only logged.
    try {
        rb::FolderItemPtr resources = rb::MainBundleItem(QStringLiteral("Resources"));
        rb::FolderItemPtr framework =
            rb::Deref(resources).Child(QStringLiteral("Sparkle.framework"));
        MLog(QStringLiteral("App.InitUpdate 1"));
        if (rb::SUUpdaterMBS::LoadFramework(framework)) {
            MLog(QStringLiteral("App.InitUpdate 2"));
            u = std::make_unique<rb::SUUpdaterMBS>();
            // Starting the check (the bundle read, the helper process) would delay the main
            // window: it waits until the window has been painted.
            u->SetBackgroundGate(rb::AfterFirstPaint);
            MLog(QStringLiteral("App.InitUpdate 3"));
            u->checkForUpdatesInBackground();
            MLog(QStringLiteral("App.InitUpdate 4"));
        } else {
            rb::System::DebugLog(QStringLiteral("Failed to load Sparkle framework"));
        }
        MLog(QStringLiteral("App.InitUpdate 5"));
    } catch (const rb::NSExceptionMBS& e) {
        rb::MsgBox(e.Message);
    } catch (const rb::NilObjectException&) {
        rb::System::DebugLog(QStringLiteral("NilObjectException in App.InitUpdate"));
    }
}

bool App::Event_UnhandledException(const rb::RuntimeException& error) {
    MLog(QStringLiteral("App.UnhandledException"));
    return BugReporter::UnhandledException(error, QString());
}

bool App::_AppleAbout_Action() {
    AboutWindow::Instance()->Show();
    return true;
}

// When the framework did not load, u is null and the command does nothing, yet it still reports
// itself handled.
bool App::_AboutUpdate_Action() {
    if (u) u->checkForUpdates();
    return true;
}
