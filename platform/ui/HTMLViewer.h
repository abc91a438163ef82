#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/WebView.h"

namespace rb {

// An embedded web view. The web engine lives in a module of the bundle (Contents/PlugIns)
// that is opened when the first viewer is made; making a viewer raises
// UnsupportedOperationException when the module cannot be opened.
//
// Events: DocumentBegin (a load starts), DocumentProgressChanged, DocumentComplete (a load
// succeeded), StatusChanged, TitleChanged, Error (a load failed: the engine's code and text),
// SecurityChanged (after each successful load: HTTPS with a valid certificate), NewWindow
// (returns the viewer that is to show the page; none refuses it) and CancelLoad (any
// navigation; true cancels it). A viewer whose window has closed raises none.
class HTMLViewer : public RectControl, private WebViewHost {
  public:
    HTMLViewer();
    ~HTMLViewer() override;
    QWidget* Widget() const override;

    int Renderer = 0;

    // Starts loading `url`; returns at once. The outcome arrives as events.
    void LoadURL(const QString& url);

    // The editing commands, acting on the page's selection or focused field.
    void EditClear();
    void EditCopy();
    void EditCut();
    void EditPaste();
    void EditSelectAll();

    virtual void Event_DocumentBegin(const QString& url) {
        if (OnDocumentBegin) OnDocumentBegin(*this, url);
    }
    virtual void Event_DocumentProgressChanged(const QString& url, int percent) {
        if (OnDocumentProgressChanged) OnDocumentProgressChanged(*this, url, percent);
    }
    virtual void Event_DocumentComplete(const QString& url) {
        if (OnDocumentComplete) OnDocumentComplete(*this, url);
    }
    virtual void Event_StatusChanged(const QString& text) {
        if (OnStatusChanged) OnStatusChanged(*this, text);
    }
    virtual void Event_TitleChanged(const QString& title) {
        if (OnTitleChanged) OnTitleChanged(*this, title);
    }
    virtual void Event_Error(int number, const QString& message) {
        if (OnError) OnError(*this, number, message);
    }
    virtual void Event_SecurityChanged(bool secure) {
        if (OnSecurityChanged) OnSecurityChanged(*this, secure);
    }
    virtual HTMLViewer* Event_NewWindow() { return OnNewWindow ? OnNewWindow(*this) : nullptr; }
    virtual bool Event_CancelLoad(const QString& url) {
        return OnCancelLoad ? OnCancelLoad(*this, url) : false;
    }

    std::function<void(HTMLViewer&, const QString&)> OnDocumentBegin;
    std::function<void(HTMLViewer&, const QString&, int)> OnDocumentProgressChanged;
    std::function<void(HTMLViewer&, const QString&)> OnDocumentComplete;
    std::function<void(HTMLViewer&, const QString&)> OnStatusChanged;
    std::function<void(HTMLViewer&, const QString&)> OnTitleChanged;
    std::function<void(HTMLViewer&, int, const QString&)> OnError;
    std::function<void(HTMLViewer&, bool)> OnSecurityChanged;
    std::function<HTMLViewer*(HTMLViewer&)> OnNewWindow;
    std::function<bool(HTMLViewer&, const QString&)> OnCancelLoad;

  private:
    bool Live() const;
    void PageLoadStarted(const QString& url) override;
    void PageProgress(const QString& url, int percent) override;
    void PageLoaded(const QString& url, bool secure) override;
    void PageFailed(int code, const QString& message) override;
    void PageStatus(const QString& text) override;
    void PageTitle(const QString& title) override;
    WebView* PageNewWindow() override;
    bool PageNavigation(const QString& url) override;

    QPointer<QWidget> frame_;
    std::unique_ptr<WebView> view_;
};

// The web view module in use: the installed one, else the bundle's (see BundleWebViewModule).
WebViewModule& CurrentWebViewModule();

// The module in the bundle's Contents/PlugIns, opened when its first view is made. Running as
// root, the engine's sandbox is turned off first (it refuses to start as root otherwise);
// other users keep it. Making a view raises UnsupportedOperationException when the module
// cannot be opened.
class BundleWebViewModule final : public WebViewModule {
  public:
    std::unique_ptr<WebView> NewView(WebViewHost& host, QWidget* parent) override;
    // Where the module is looked for: Contents/PlugIns beside the executable's folder.
    static QString Path();
};

}  // namespace rb
