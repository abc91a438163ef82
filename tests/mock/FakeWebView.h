#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

// A web view that loads nothing: it records what it is asked to do, and a test raises the
// page's events through `host`.
class FakeWebView : public rb::WebView {
  public:
    struct Request {
        QString url;
        bool windowInFront;  // whether the view's window was shown in front when the load was asked
                             // for
    };

    FakeWebView(rb::WebViewHost& h, QWidget* parent) : host(&h), widget(new QWidget(parent)) {
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    ~FakeWebView() override { delete widget.data(); }

    QWidget* Widget() const override { return widget; }
    void Load(const QString& url) override {
        const auto windows = rb::OpenWindows();
        const bool front = widget->window()->isVisible() && !windows.empty() &&
                           windows.front()->TopWidget() == widget->window();
        loads.push_back({url, front});
    }
    void Edit(rb::WebEdit action) override { edits.push_back(action); }
    void Detach() override { host = nullptr; }

    rb::WebViewHost* host;
    QPointer<QWidget> widget;
    std::vector<Request> loads;
    std::vector<rb::WebEdit> edits;
};

// Makes FakeWebViews; a test installs it as services.webViews.
class FakeWebViewModule : public rb::WebViewModule {
  public:
    std::unique_ptr<rb::WebView> NewView(rb::WebViewHost& host, QWidget* parent) override {
        auto view = std::make_unique<FakeWebView>(host, parent);
        views.push_back(view.get());
        return view;
    }

    // Every view made, oldest first; a view is gone once its viewer is.
    std::vector<FakeWebView*> views;
};
