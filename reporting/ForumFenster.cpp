/*
 * Handles the forum window's web view events. Loading progress drives the progress bar, which is
 * shown when a document begins and hidden when it completes. Status text goes to the Status label,
 * the page title to the window title, and load errors to a message box. Each handler logs its
 * event, and a request for a new window is answered with the web view of a freshly built
 * ForumFenster.
 */
#include "reporting/ForumFenster.h"

#include "platform/base/Strings.h"
#include "platform/base/System.h"
#include "platform/ui/Dialogs.h"

using rb::System::DebugLog;

ForumFenster* ForumFenster::Instance() {
    return rb::ImplicitInstance<ForumFenster>();
}

// The percent is passed to the bar as is; SetUpBar gives the bar a maximum of 100.
void ForumFenster::web_DocumentProgressChanged(rb::HTMLViewer&, const QString& url,
                                               qint32 percent) {
    bar()->SetValue(percent);
    DebugLog(QStringLiteral("ForumFenster.web.DocumentProgressChanged: ") + url);
}

void ForumFenster::web_DocumentBegin(rb::HTMLViewer&, const QString& url) {
    bar()->SetValue(0);
    bar()->SetVisible(true);
    DebugLog(QStringLiteral("ForumFenster.web.DocumentBegin: ") + url);
}

void ForumFenster::web_DocumentComplete(rb::HTMLViewer&, const QString& url) {
    bar()->SetValue(100);
    bar()->SetVisible(false);
    DebugLog(QStringLiteral("ForumFenster.web.DocumentComplete: ") + url);
}

void ForumFenster::web_StatusChanged(rb::HTMLViewer&, const QString& status) {
    Status()->SetText(status);
    // An empty status still clears the label but is not logged.
    if (!status.isEmpty()) DebugLog(QStringLiteral("ForumFenster.web.StatusChanged: ") + status);
}

void ForumFenster::web_TitleChanged(rb::HTMLViewer&, const QString& title) {
    DebugLog(QStringLiteral("ForumFenster.web.TitleChanged: ") + title);
    SetTitle(title);
}

void ForumFenster::web_Error(rb::HTMLViewer&, qint32 number, const QString& message) {
    // For number 404 and message "Not Found" the text is "Fehler 404: Not Found".
    const QString text =
        QStringLiteral("Fehler ") + rb::Str(number) + QStringLiteral(": ") + message;
    DebugLog(text);
    rb::MsgBox(text);
}

void ForumFenster::web_SecurityChanged(rb::HTMLViewer&, bool secure) {
    DebugLog(QStringLiteral("ForumFenster.web.SecurityChanged: ") +
             (secure ? QStringLiteral("True") : QStringLiteral("False")));
}

rb::HTMLViewer* ForumFenster::web_NewWindow(rb::HTMLViewer&) {
    DebugLog(QStringLiteral("ForumFenster.web.NewWindow"));
    auto* window = new ForumFenster();
    // If Build throws, the half-made window is scheduled for deletion and the exception goes on to
    // the viewer's caller.
    try {
        window->Build();
    } catch (...) {
        window->deleteLater();
        throw;
    }
    // The new window's own viewer is handed back to the viewer that asked for a new window.
    return window->web();
}

bool ForumFenster::web_CancelLoad(rb::HTMLViewer&, const QString& url) {
    // Every load is only logged; the answer is false for any URL.
    DebugLog(QStringLiteral("ForumFenster.web.CancelLoad: ") + url);
    return false;
}
