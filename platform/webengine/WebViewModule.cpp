// The web view module on Qt WebEngine: pages report their loads, status, titles, new windows
// and navigation requests to the host control, and ask their scripts' questions over their own
// window only.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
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

enum class Question { Alert, Confirm, Prompt, Leave };

// A script's question. Not modal: it blocks only its page (which waits for the answer), so the
// program's other windows, and its own window's menus and close, stay usable.
class ScriptDialog final : public QDialog {
  public:
    ScriptDialog(QWidget* window, Question kind, const QUrl& origin, const QString& text,
                 const QString& value, bool offerSuppress)
        : QDialog(window) {
        setObjectName(QStringLiteral("ScriptDialog"));
        // Who asks: the page's host, or for a local page its window's title.
        const QString who = origin.host().isEmpty() ? window->windowTitle() : origin.host();
        setWindowTitle(who + QStringLiteral(" meldet"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("text"));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        if (kind == Question::Prompt) {
            field_ = new QLineEdit(value, this);
            field_->setObjectName(QStringLiteral("value"));
            layout->addWidget(field_);
        }
        if (offerSuppress) {
            suppress_ = new QCheckBox(QStringLiteral("Keine weiteren Dialoge dieser Seite"), this);
            suppress_->setObjectName(QStringLiteral("suppress"));
            layout->addWidget(suppress_);
        }
        auto* buttons = new QDialogButtonBox(kind == Question::Alert
                                                 ? QDialogButtonBox::Ok
                                                 : QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             this);
        buttons->setObjectName(QStringLiteral("buttons"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        // The window's menu commands (closing it, quitting) work from here as from the window.
        for (QAction* action : window->findChildren<QAction*>())
            if (!action->shortcut().isEmpty()) addAction(action);
        if (field_ != nullptr) field_->setFocus();
    }

    QString Value() const { return field_ != nullptr ? field_->text() : QString(); }
    bool Suppress() const { return suppress_ != nullptr && suppress_->isChecked(); }

  private:
    QLineEdit* field_ = nullptr;
    QCheckBox* suppress_ = nullptr;
};

class Page : public QWebEnginePage {
  public:
    explicit Page(EngineView* owner) : owner_(owner) {}

    // The view is going: the page follows now, or when the question it is asking returns.
    void Release();
    // A new document: its scripts may ask again.
    void NewDocument() {
        suppressed_ = false;
        inARow_ = 0;
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& text) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                          QString* result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Ask(Question kind, const QUrl& origin, const QString& text, QString* value);

    EngineView* owner_;             // nil once released
    QEventLoop* asking_ = nullptr;  // the loop of the open question
    QPointer<QWidget> window_;      // the window it is asked over
    bool suppressed_ = false;       // the user turned this document's questions off
    int inARow_ = 0;                // questions that followed each other closely
    QElapsedTimer sinceAnswer_;
};

class EngineView final : public rb::WebView {
  public:
    EngineView(rb::WebViewHost& host, QWidget* parent)
        : host_(&host), view_(new QWebEngineView(parent)) {
        // Not the view's child: a question of the page may still be on the stack when the view
        // goes, and the page must outlive it.
        page_ = new Page(this);
        // A page opens a window only for a click of the user's, as browsers block popups:
        // a script on its own never gets one, and one click gives at most one.
        page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        view_->setPage(page_);
        // The view is the context of the page's signals: they end with it, before this object.
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) { Loading(info); });
        QObject::connect(page_, &QWebEnginePage::loadProgress, view_, [this](int percent) {
            if (host_) host_->PageProgress(loading_, percent);
        });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [this](const QString& url) {
            if (host_) host_->PageStatus(url);
        });
        QObject::connect(page_, &QWebEnginePage::titleChanged, view_, [this](const QString& title) {
            if (host_) host_->PageTitle(title);
        });
    }

    ~EngineView() override {
        Detach();
        delete view_.data();
        if (page_) page_->Release();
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
                if (page_) page_->NewDocument();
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
    if (owner_ == nullptr) return false;
    rb::WebViewHost* host = owner_->Host();
    if (host != nullptr && host->PageNavigation(url.toString())) return false;
    owner_->NavigationAccepted(url, type, isMainFrame);
    return true;
}

QWebEnginePage* Page::createWindow(WebWindowType) {
    rb::WebViewHost* host = owner_ != nullptr ? owner_->Host() : nullptr;
    if (host == nullptr) return nullptr;
    auto* view = dynamic_cast<EngineView*>(host->PageNewWindow());
    return view ? view->EnginePage() : nullptr;
}

void Page::Release() {
    owner_ = nullptr;
    if (asking_ == nullptr) {
        delete this;
        return;
    }
    asking_->quit();
}

void Page::javaScriptAlert(const QUrl& origin, const QString& text) {
    Ask(Question::Alert, origin, text, nullptr);
}

bool Page::javaScriptConfirm(const QUrl& origin, const QString& text) {
    // The engine asks whether to leave the page through here, with its own text.
    const bool leave = text == QCoreApplication::translate(
                                   "QWebEnginePage",
                                   "Are you sure you want to leave this page? Changes that you "
                                   "made may not be saved.");
    return Ask(leave ? Question::Leave : Question::Confirm, origin, text, nullptr);
}

bool Page::javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                            QString* result) {
    QString answer = value;
    if (!Ask(Question::Prompt, origin, text, &answer)) return false;
    if (result != nullptr) *result = answer;
    return true;
}

bool Page::eventFilter(QObject* watched, QEvent* event) {
    // The window closing ends its question (a hidden window is a closed one).
    if (asking_ != nullptr && watched == window_ && event->type() == QEvent::Hide &&
        window_->isHidden())
        asking_->quit();
    return QWebEnginePage::eventFilter(watched, event);
}

// Shows the question over the page's window and waits for the answer, the window's close or
// the view's end. A question unanswered counts as cancelled, but leaving the page is never
// refused unasked: a page must not keep the user by asking.
bool Page::Ask(Question kind, const QUrl& origin, const QString& text, QString* value) {
    const bool unanswered = kind == Question::Leave;
    QWidget* view = owner_ != nullptr ? owner_->Widget() : nullptr;
    QWidget* window = view != nullptr ? view->window() : nullptr;
    if (asking_ != nullptr) return unanswered;
    if (suppressed_ || window == nullptr || window->isHidden()) {
        // Answered unasked, but only after one turn of the event loop: answered at once, many
        // questions in a row keep the engine from reporting the end of the load under way.
        QEventLoop turn;
        asking_ = &turn;
        QTimer::singleShot(0, &turn, &QEventLoop::quit);
        turn.exec();
        asking_ = nullptr;
        if (owner_ == nullptr) deleteLater();
        return unanswered;
    }
    // Questions that come within a few seconds of the last answer come in a row; from the
    // third on, the user may turn them off for this document.
    constexpr qint64 kInARowMs = 3000;
    inARow_ = sinceAnswer_.isValid() && sinceAnswer_.elapsed() < kInARowMs ? inARow_ + 1 : 1;

    QPointer<ScriptDialog> dialog(new ScriptDialog(
        window, kind, origin, text, value != nullptr ? *value : QString(), inARow_ >= 3));
    QEventLoop loop;
    bool answered = false;
    QObject::connect(dialog, &QDialog::finished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    asking_ = &loop;
    window_ = window;
    window->installEventFilter(this);
    // The page takes no input while it waits; the rest of its window does.
    QPointer<QWidget> blocked(view);
    const bool hadFocus = view->hasFocus() || view->isAncestorOf(QApplication::focusWidget());
    view->setEnabled(false);
    // It takes the keyboard from its own window, never from another window the user is in.
    const QWidget* active = QApplication::activeWindow();
    const bool front = active == nullptr || active == window || active->parentWidget() == window;
    if (!front) dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    dialog->show();
    if (front) {
        dialog->raise();
        dialog->activateWindow();
    }
    loop.exec(QEventLoop::DialogExec);

    if (window_) window_->removeEventFilter(this);
    asking_ = nullptr;
    window_ = nullptr;
    bool answer = unanswered;
    if (dialog && answered) {
        answer = dialog->result() == QDialog::Accepted;
        if (answer && value != nullptr) *value = dialog->Value();
        if (dialog->Suppress()) suppressed_ = true;
    }
    delete dialog.data();
    if (blocked) {
        blocked->setEnabled(true);
        if (hadFocus && !blocked->window()->isHidden()) blocked->setFocus();
    }
    sinceAnswer_.start();
    if (owner_ == nullptr) deleteLater();
    return answer;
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
