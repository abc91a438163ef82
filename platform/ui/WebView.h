#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

class QWidget;

namespace rb {

class WebView;

// What a web page reports to the control that shows it. Every call comes on the main thread.
class WebViewHost {
  public:
    virtual ~WebViewHost() = default;

    // A main-frame load of `url` has started.
    virtual void PageLoadStarted(const QString& url) = 0;
    virtual void PageProgress(const QString& url, int percent) = 0;
    // The load of `url` succeeded; `secure`: it came over HTTPS with a valid certificate.
    virtual void PageLoaded(const QString& url, bool secure) = 0;
    // The load failed with the engine's error code and text.
    virtual void PageFailed(int code, const QString& message) = 0;
    // The page's status text (such as a hovered link's address); empty when it goes.
    virtual void PageStatus(const QString& text) = 0;
    virtual void PageTitle(const QString& title) = 0;
    // The page asks for a new window: the view that is to show it, or nullptr to refuse.
    virtual WebView* PageNewWindow() = 0;
    // Any navigation is about to start; true cancels it.
    virtual bool PageNavigation(const QString& url) = 0;
};

enum class WebEdit { Clear, Copy, Cut, Paste, SelectAll };

// One web view of the module. Its widget belongs to the parent given at creation; once
// Detach has run, the view no longer calls its host.
class WebView {
  public:
    virtual ~WebView() = default;
    virtual QWidget* Widget() const = 0;
    // Starts loading `url` and returns at once.
    virtual void Load(const QString& url) = 0;
    virtual void Edit(WebEdit action) = 0;
    virtual void Detach() = 0;
};

// The entry point of the module that holds the web engine.
class WebViewModule {
  public:
    virtual ~WebViewModule() = default;
    virtual std::unique_ptr<WebView> NewView(WebViewHost& host, QWidget* parent) = 0;
};

}  // namespace rb

#define RB_WEBVIEW_MODULE_IID "example.brisanthe.kelvaro.WebViewModule/1"
Q_DECLARE_INTERFACE(rb::WebViewModule, RB_WEBVIEW_MODULE_IID)
