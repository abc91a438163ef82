// The web view module on Qt WebEngine: pages report their loads, status, titles, new windows
// and navigation requests to the host control.
#include <QCoreApplication>
#include <QObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/ui/WebView.h"

// Qt's global shared GL context (exported by QtGui, declared only in its private headers).
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

class EngineView;

class Page : public QWebEnginePage {
  public:
    Page(EngineView* owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

  private:
    EngineView* owner_;
};

class EngineView final : public rb::WebView {
  public:
    EngineView(rb::WebViewHost& host, QWidget* parent)
        : host_(&host), view_(new QWebEngineView(parent)) {
        page_ = new Page(this, view_);
        // A page opens a window only for a click of the user's, as browsers block popups:
        // a script on its own never gets one, and one click gives at most one.
        page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        view_->setPage(page_);
        QObject::connect(page_, &QWebEnginePage::loadingChanged, page_,
                         [this](const QWebEngineLoadingInfo& info) { Loading(info); });
        QObject::connect(page_, &QWebEnginePage::loadProgress, page_, [this](int percent) {
            if (host_) host_->PageProgress(loading_, percent);
        });
        QObject::connect(page_, &QWebEnginePage::linkHovered, page_, [this](const QString& url) {
            if (host_) host_->PageStatus(url);
        });
        QObject::connect(page_, &QWebEnginePage::titleChanged, page_, [this](const QString& title) {
            if (host_) host_->PageTitle(title);
        });
    }

    ~EngineView() override {
        Detach();
        delete view_.data();
    }

    QWidget* Widget() const override { return view_; }
    void Load(const QString& url) override {
        if (page_) page_->load(QUrl(url));
    }

    void Edit(rb::WebEdit action) override {
        if (!page_) return;
        switch (action) {
            case rb::WebEdit::Clear:
                // The engine has no action of its own for deleting the selection.
                page_->runJavaScript(QStringLiteral("document.execCommand('delete')"));
                break;
            case rb::WebEdit::Copy:
                page_->triggerAction(QWebEnginePage::Copy);
                break;
            case rb::WebEdit::Cut:
                page_->triggerAction(QWebEnginePage::Cut);
                break;
            case rb::WebEdit::Paste:
                page_->triggerAction(QWebEnginePage::Paste);
                break;
            case rb::WebEdit::SelectAll:
                page_->triggerAction(QWebEnginePage::SelectAll);
                break;
        }
    }

    void Detach() override { host_ = nullptr; }

    // A main-frame navigation that replaces a load under way gets no start of its own from
    // the engine: it begins here.
    void NavigationAccepted(const QUrl& url, QWebEnginePage::NavigationType type,
                            bool isMainFrame) {
        if (!isMainFrame || type == QWebEnginePage::NavigationTypeRedirect || !loadingNow_) return;
        loading_ = url.toString();
        if (host_) host_->PageLoadStarted(loading_);
    }

    rb::WebViewHost* Host() const { return host_; }
    QWebEnginePage* EnginePage() const { return page_; }

  private:
    void Loading(const QWebEngineLoadingInfo& info) {
        const QString url = info.url().toString();
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                if (loadingNow_ && url == loading_) return;  // begun at its navigation
                loadingNow_ = true;
                loading_ = url;
                if (host_) host_->PageLoadStarted(url);
                return;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                loadingNow_ = false;
                // A certificate error fails the load unless accepted, and nothing accepts one.
                if (host_) host_->PageLoaded(url, info.url().scheme() == QLatin1String("https"));
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                loadingNow_ = false;
                if (host_) host_->PageFailed(info.errorCode(), info.errorString());
                return;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                loadingNow_ = false;
                return;
        }
    }

    rb::WebViewHost* host_;
    QPointer<QWebEngineView> view_;
    QPointer<Page> page_;
    QString loading_;  // the address being loaded
    bool loadingNow_ = false;
};

bool Page::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    rb::WebViewHost* host = owner_->Host();
    if (host != nullptr && host->PageNavigation(url.toString())) return false;
    owner_->NavigationAccepted(url, type, isMainFrame);
    return true;
}

QWebEnginePage* Page::createWindow(WebWindowType) {
    rb::WebViewHost* host = owner_->Host();
    if (host == nullptr) return nullptr;
    auto* view = dynamic_cast<EngineView*>(host->PageNewWindow());
    return view ? view->EnginePage() : nullptr;
}

class Module final : public QObject, public rb::WebViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID RB_WEBVIEW_MODULE_IID)
    Q_INTERFACES(rb::WebViewModule)

  public:
    // The engine renders through a context shared with the windows': made here, as Qt would
    // have made it at start-up had Qt::AA_ShareOpenGLContexts been set then. Without GL (the
    // offscreen platform) it stays invalid and the engine draws without it.
    Module() {
        if (qt_gl_global_share_context() != nullptr) return;
        auto* context = new QOpenGLContext(qApp);
        context->create();
        qt_gl_set_global_share_context(context);
    }

    std::unique_ptr<rb::WebView> NewView(rb::WebViewHost& host, QWidget* parent) override {
        return std::make_unique<EngineView>(host, parent);
    }
};

}  // namespace

#include "WebViewModule.moc"
