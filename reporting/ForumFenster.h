#pragma once

#include <QString>

#include "platform/ui/HTMLViewer.h"
#include "platform/ui/Window.h"

// The window "Problem melden": the publisher's forum thread in a web view, with the page's
// progress, status text and title, and a message box for each failed load. Every event of
// the web view is logged. A page that asks for a new window gets a further window of this
// class; the first one made through Instance is the implicit instance. "Schließen" in the menu
// closes the window.
class ForumFenster : public rb::Window {
  public:
    // The implicit instance; made (and shown) on first use. Making it opens the web engine
    // module.
    static ForumFenster* Instance();

    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override;
    virtual void _CreateControls0();

    RB_CONTROL_ACCESSOR(rb::Label, Status)
    RB_CONTROL_ACCESSOR(rb::HTMLViewer, web)
    RB_CONTROL_ACCESSOR(rb::Label, Label1)
    RB_CONTROL_ACCESSOR(rb::ProgressBar, bar)

    virtual void web_DocumentProgressChanged(rb::HTMLViewer& viewer, const QString& url,
                                             qint32 percent);
    virtual void web_DocumentBegin(rb::HTMLViewer& viewer, const QString& url);
    virtual void web_DocumentComplete(rb::HTMLViewer& viewer, const QString& url);
    virtual void web_StatusChanged(rb::HTMLViewer& viewer, const QString& status);
    virtual void web_TitleChanged(rb::HTMLViewer& viewer, const QString& title);
    virtual void web_Error(rb::HTMLViewer& viewer, qint32 number, const QString& message);
    virtual void web_SecurityChanged(rb::HTMLViewer& viewer, bool secure);
    virtual rb::HTMLViewer* web_NewWindow(rb::HTMLViewer& viewer);
    virtual bool web_CancelLoad(rb::HTMLViewer& viewer, const QString& url);
};
