#include "platform/ui/HTMLViewer.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QVBoxLayout>

#include "platform/base/FolderItem.h"
#include "platform/base/PlugIns.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/Services.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

namespace rb {

namespace {

// Holds the engine's view; cuts it off from its host before Qt deletes the view, so a load
// that ends while the window is torn down reaches no handler.
class ViewerWidget : public QWidget {
  public:
    ViewerWidget() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~ViewerWidget() override {
        if (view != nullptr) view->Detach();
    }
    WebView* view = nullptr;
};

const QString kWebViewPlugIn = QStringLiteral("WebView.so");

}  // namespace

QString BundleWebViewModule::Path() {
    return BundlePlugInPath(kWebViewPlugIn);
}

std::unique_ptr<WebView> BundleWebViewModule::NewView(WebViewHost& host, QWidget* parent) {
    // Opened once per process; Qt keeps a loaded plug-in until the end.
    static WebViewModule* module = nullptr;
    if (module == nullptr) {
        // The engine reads this when it starts, which is when the first view is made.
        if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The engine shares its GL context with the application's windows. Set when the
        // application object is made, this costs every start a GL context; the module makes
        // the shared context itself when it opens, before its first view.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QString error;
        module = qobject_cast<WebViewModule*>(OpenBundlePlugIn(kWebViewPlugIn, &error));
        if (module == nullptr)
            throw UnsupportedOperationException(
                QStringLiteral("The web view module cannot be opened: ") + error);
    }
    return module->NewView(host, parent);
}

WebViewModule& CurrentWebViewModule() {
    return ServiceOr<BundleWebViewModule>(&Services::webViews);
}

HTMLViewer::HTMLViewer() {
    auto* frame = new ViewerWidget;
    frame_ = frame;
    Attach(frame);  // from here on the control deletes it, also when the module fails
    view_ = CurrentWebViewModule().NewView(*this, frame);
    frame->view = view_.get();
    frame->layout()->addWidget(view_->Widget());
}

HTMLViewer::~HTMLViewer() {
    if (auto* frame = static_cast<ViewerWidget*>(frame_.data())) frame->view = nullptr;
    view_.reset();
}

QWidget* HTMLViewer::Widget() const {
    return frame_;
}

void HTMLViewer::LoadURL(const QString& url) {
    view_->Load(url);
}

void HTMLViewer::EditClear() {
    view_->Edit(WebEdit::Clear);
}
void HTMLViewer::EditCopy() {
    view_->Edit(WebEdit::Copy);
}
void HTMLViewer::EditCut() {
    view_->Edit(WebEdit::Cut);
}
void HTMLViewer::EditPaste() {
    view_->Edit(WebEdit::Paste);
}
void HTMLViewer::EditSelectAll() {
    view_->Edit(WebEdit::SelectAll);
}

bool HTMLViewer::Live() const {
    return Window() == nullptr || !Window()->Closed();
}

void HTMLViewer::PageLoadStarted(const QString& url) {
    if (Live()) Dispatch([&] { Event_DocumentBegin(url); });
}

void HTMLViewer::PageProgress(const QString& url, int percent) {
    if (Live()) Dispatch([&] { Event_DocumentProgressChanged(url, percent); });
}

void HTMLViewer::PageLoaded(const QString& url, bool secure) {
    if (Live()) Dispatch([&] { Event_SecurityChanged(secure); });
    if (Live()) Dispatch([&] { Event_DocumentComplete(url); });
}

void HTMLViewer::PageFailed(int code, const QString& message) {
    if (Live()) Dispatch([&] { Event_Error(code, message); });
}

void HTMLViewer::PageStatus(const QString& text) {
    if (Live()) Dispatch([&] { Event_StatusChanged(text); });
}

void HTMLViewer::PageTitle(const QString& title) {
    if (Live()) Dispatch([&] { Event_TitleChanged(title); });
}

WebView* HTMLViewer::PageNewWindow() {
    if (!Live()) return nullptr;
    HTMLViewer* viewer = DispatchResult<HTMLViewer*>([&] { return Event_NewWindow(); }, nullptr);
    return viewer != nullptr ? viewer->view_.get() : nullptr;
}

bool HTMLViewer::PageNavigation(const QString& url) {
    if (!Live()) return false;
    return DispatchResult<bool>([&] { return Event_CancelLoad(url); }, false);
}

}  // namespace rb
