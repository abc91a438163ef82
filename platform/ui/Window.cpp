#include "platform/ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/base/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Timer.h"

namespace rb {

namespace {

std::vector<Window*>& AllWindows() {
    static std::vector<Window*> windows;
    return windows;
}

std::map<std::type_index, Window*>& Implicit() {
    static std::map<std::type_index, Window*> instances;
    return instances;
}

// "Cmd+W" names the Command key, which is Ctrl here.
QKeySequence ShortcutFor(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("Cmd"), QLatin1String("Ctrl"), Qt::CaseInsensitive);
    return QKeySequence(s);
}

}  // namespace

namespace detail {

Window* FindImplicit(std::type_index type) {
    auto it = Implicit().find(type);
    return it == Implicit().end() ? nullptr : it->second;
}

void RegisterImplicit(std::type_index type, Window* window) {
    Implicit()[type] = window;
}

void UnregisterImplicit(Window* window) {
    std::erase_if(Implicit(), [window](const auto& entry) { return entry.second == window; });
}

}  // namespace detail

class WindowWidget : public QWidget {
  public:
    explicit WindowWidget(Window* window) : window_(window) {}
    Window* Owner() const { return window_; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (window_) window_->Close();
    }
    // Keys no control took arrive here: Escape presses the cancel button.
    void keyPressEvent(QKeyEvent* event) override {
        if (window_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
            window_->PressCancelButton()) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

  private:
    friend class Window;
    Window* window_;
};

namespace {

// The window whose top-level widget is `widget` or one of its ancestors.
Window* OwnerOf(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (auto* top = dynamic_cast<WindowWidget*>(w)) return top->Owner();
    return nullptr;
}

}  // namespace

class ContentWidget : public QWidget {
  public:
    ContentWidget(Window* window, QWidget* parent) : QWidget(parent), window_(window) {}

  protected:
    void resizeEvent(QResizeEvent* event) override {
        if (event->oldSize().isValid()) window_->ApplyLocks(event->oldSize(), event->size());
    }

  private:
    Window* window_;
};

Window::Window() : top_(new WindowWidget(this)) {
    top_->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(top_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new ContentWidget(this, top_);
    layout->addWidget(content_);
    AllWindows().push_back(this);
}

Window::~Window() {
    detail::UnregisterImplicit(this);
    std::erase(AllWindows(), this);
    if (top_) {
        top_->window_ = nullptr;
        // Controls' widgets signal while their children go (a tab panel switches pages);
        // no handler may run against a window being torn down.
        for (QObject* child : top_->findChildren<QObject*>()) child->blockSignals(true);
        delete top_.data();  // widgets first: they call into the controls while they live
    }
    controls_.clear();
}

void Window::Build() {
    Layout();
    CreateControls();
    AddMenuHandlers();
    BuildQtMenuBar();
    if (props_.resizeable) {
        // The layout would shrink the content to its minimum; start at the layout's size.
        const int menuHeight = qtMenuBar_ ? qtMenuBar_->sizeHint().height() : 0;
        top_->resize(props_.width, props_.height + menuHeight);
    }
    if (props_.visible) {
        // Polishing and the first layout load the fonts, several ms in a fresh process. Done
        // here, that work overlaps with whatever the Open events then wait for (the OpenCL
        // helper), instead of following it.
        top_->ensurePolished();
        top_->layout()->activate();
    }
    for (auto& control : controls_) {
        RectControl* c = control.get();
        Dispatch([c] { c->Event_Open(); });
        if (closed_) return;
    }
    const bool showFirst = props_.visible && props_.showBeforeOpen;
    if (showFirst) Show();
    Dispatch([this] { Event_Open(); });
    if (!closed_ && props_.visible && !showFirst) Show();
}

void Window::_SetProperties(const WindowProperties& props) {
    props_ = props;
    top_->setWindowTitle(props.title);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (props.closeButton) flags |= Qt::WindowCloseButtonHint;
    if (props.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
    if (props.maximizeButton && props.resizeable) flags |= Qt::WindowMaximizeButtonHint;
    top_->setWindowFlags(flags);
    if (props.resizeable) {
        content_->setMinimumSize(props.minWidth, props.minHeight);
        content_->setMaximumSize(props.maxWidth, props.maxHeight);
        content_->resize(props.width, props.height);
        top_->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    } else {
        content_->setFixedSize(props.width, props.height);
        top_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (props.backColor.isValid()) {
        content_->setAutoFillBackground(true);
        QPalette palette = content_->palette();
        palette.setColor(QPalette::Window, props.backColor);
        content_->setPalette(palette);
    }
    top_->adjustSize();
}

RectControl* Window::_AddControl(const QString& name, std::unique_ptr<RectControl> control) {
    control->name_ = name;
    control->window_ = this;
    control->Widget()->setParent(content_);
    control->Widget()->setObjectName(name);
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

void Window::AddControls(std::span<const ControlRow> rows) {
    for (const ControlRow& row : rows) {
        RectControl* control = _AddControl(QString::fromUtf8(row.name), row.make());
        if (row.design != nullptr) Cast<Canvas>(control)->SetBackdrop(row.design());
        ControlSpec props;
        props.left = row.left;
        props.top = row.top;
        props.width = row.width;
        props.height = row.height;
        props.text = row.text.Resolve();
        props.font = QString::fromUtf8(row.style.font);
        props.textSize = row.style.size;
        props.bold = row.style.bold;
        props.italic = row.style.italic;
        props.underline = row.style.underline;
        props.textColor = row.style.color;
        props.textAlign = row.style.align;
        props.visible = !Has(row.flags, Flags::Hidden);
        props.enabled = !Has(row.flags, Flags::Disabled);
        props.multiline = Has(row.flags, Flags::Multiline);
        props.readOnly = Has(row.flags, Flags::ReadOnly);
        props.lockLeft = Has(row.flags, Flags::LockLeft);
        props.lockTop = Has(row.flags, Flags::LockTop);
        props.lockRight = Has(row.flags, Flags::LockRight);
        props.lockBottom = Has(row.flags, Flags::LockBottom);
        props.cancel = Has(row.flags, Flags::Cancel);
        props.spellCheck = Has(row.flags, Flags::SpellCheck);
        control->_SetProperties(props);
        for (EventBinder bind : row.on)
            if (bind != nullptr) bind(*this, *control);
        if (row.setup != nullptr) row.setup(*control);
    }
}

RectControl* Window::_ControlByName(const QString& name) const {
    for (const auto& c : controls_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

RectControl* Window::Control(int index) const {
    if (index < 0 || index >= ControlCount()) throw OutOfBoundsException();
    return controls_[static_cast<size_t>(index)].get();
}

void Window::_AddMenuHandler(const QString& name, std::function<bool()> handler) {
    menuHandlers_[name] = std::move(handler);
}

const std::function<bool()>* Window::MenuHandler(const QString& name) const {
    auto it = menuHandlers_.find(name);
    return it == menuHandlers_.end() ? nullptr : &it->second;
}

QString Window::Title() const {
    return top_->windowTitle();
}
void Window::SetTitle(const QString& title) {
    top_->setWindowTitle(title);
}
bool Window::Visible() const {
    return top_ && top_->isVisible();
}
int Window::Width() const {
    return content_->width();
}
int Window::Height() const {
    return content_->height();
}
QWidget* Window::TopWidget() const {
    return top_;
}

void Window::Show() {
    if (closed_) return;
    const bool centre = !placed_ && props_.placement == Placement::MainScreenCentre;
    placed_ = true;
    if (centre) CentreOnMainScreen();
    // Visible and in front also means out of the dock: show() leaves a minimised window there.
    if (top_->isMinimized()) top_->setWindowState(top_->windowState() & ~Qt::WindowMinimized);
    top_->show();
    // Again with the frame, where the platform knows it as soon as the window is shown.
    if (centre && top_->frameGeometry().size() != top_->size()) CentreOnMainScreen();
    top_->raise();
    top_->activateWindow();
    // Front window first.
    std::erase(AllWindows(), this);
    AllWindows().insert(AllWindows().begin(), this);
}

void Window::CentreOnMainScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // By the size the window is shown at: its layout settles it (and the menu bar's height).
    top_->layout()->activate();
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), top_->frameGeometry().size());
    frame.moveCenter(area.center());
    // Larger than the screen: the top left corner stays on it, where the title bar is.
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top())));
    top_->move(frame.topLeft());
}

void Window::ShowModal() {
    if (closed_) return;
    QEventLoop loop;
    connect(this, &Window::closed, &loop, &QEventLoop::quit);
    top_->setWindowModality(Qt::ApplicationModal);
    Show();
    loop.exec();
}

void Window::Hide() {
    top_->hide();
}

void Window::Close() {
    if (closed_) return;
    closed_ = true;
    // Before Close runs: no tick may reach a window that is closing.
    // Timer has no Q_OBJECT, so findChildren<Timer*> would take every child for a timer.
    for (QObject* child : children())
        if (auto* timer = dynamic_cast<Timer*>(child)) timer->SetMode(Timer::ModeOff);
    Dispatch([this] { Event_Close(); });
    detail::UnregisterImplicit(this);
    std::erase(AllWindows(), this);
    if (top_) top_->hide();
    Q_EMIT closed();
    if (!dialogs_.empty()) {
        // Their loops run in frames below this one: end them, innermost first; the scope of
        // the last to return deletes the window.
        const std::vector<QPointer<QDialog>> open = dialogs_;
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (*it) (*it)->reject();
        return;
    }
    deleteLater();
}

bool Window::PressCancelButton() {
    for (auto& c : controls_) {
        auto* button = dynamic_cast<PushButton*>(c.get());
        if (button && button->Cancel && button->Widget()->isVisible() && button->Enabled()) {
            button->Push();
            return true;
        }
    }
    return false;
}

void Window::Refresh(bool) {
    top_->update();
    for (auto& c : controls_) c->Widget()->update();
    Q_EMIT refreshed();
}

double Window::BackingScaleFactor() const {
    if (const std::optional<double> factor = CurrentServices().backingScaleFactor) return *factor;
    return top_ ? top_->devicePixelRatioF() : 1.0;
}

void Window::ApplyLocks(QSize oldSize, QSize newSize) {
    const int dx = newSize.width() - oldSize.width();
    const int dy = newSize.height() - oldSize.height();
    for (auto& c : controls_) {
        QRect r = c->Widget()->geometry();
        if (c->LockRight) {
            if (c->LockLeft)
                r.setWidth(r.width() + dx);
            else
                r.moveLeft(r.left() + dx);
        }
        if (c->LockBottom) {
            if (c->LockTop)
                r.setHeight(r.height() + dy);
            else
                r.moveTop(r.top() + dy);
        }
        c->Widget()->setGeometry(r);
    }
}

bool Window::DoMenuCommand(const QString& name) {
    // The focused control first, then this window, then the application. Window and Application
    // know each other on purpose: menu commands route up to the application object.
    if (QWidget* focus = QApplication::focusWidget()) {
        for (auto& c : controls_) {
            if (c->Widget() == focus || c->Widget()->isAncestorOf(focus)) {
                if (const auto* h = c->MenuHandler(name)) return DispatchResult<bool>(*h, false);
            }
        }
    }
    if (const auto* h = MenuHandler(name)) return DispatchResult<bool>(*h, false);
    if (Application* app = GetAppObject()) {
        if (const auto* h = app->MenuHandler(name)) return DispatchResult<bool>(*h, false);
    }
    return false;
}

void Window::BuildQtMenuBar() {
    rb::MenuBar* bar = menuBar_;
    if (bar == nullptr && GetAppObject() != nullptr) bar = GetAppObject()->GetMenuBar();
    if (!props_.menuBarVisible || bar == nullptr) return;
    qtMenuBar_ = new QMenuBar(top_);
    qtMenuBar_->setNativeMenuBar(false);
    static_cast<QVBoxLayout*>(top_->layout())->setMenuBar(qtMenuBar_);
    for (int i = 0; i < bar->Count(); ++i) {
        MenuItem* title = bar->Item(i);
        QMenu* menu = qtMenuBar_->addMenu(title->Text);
        menu->setObjectName(title->Name);
        for (int j = 0; j < title->Count(); ++j) {
            MenuItem* item = title->Item(j);
            if (item->IsSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item->Text);
            action->setObjectName(item->Name);
            if (!item->KeyboardShortcut.isEmpty()) {
                action->setShortcut(ShortcutFor(item->KeyboardShortcut));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            const QString name = item->Name;
            const bool quitItem = dynamic_cast<QuitMenuItem*>(item) != nullptr;
            connect(action, &QAction::triggered, this, [this, name, quitItem] {
                if (DoMenuCommand(name) || !quitItem) return;
                CloseAllWindows();
                Quit(0);
            });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, title] { UpdateMenuEnabling(title); });
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            // Shortcuts stay live while the menu is closed; the handler decides then.
            for (QAction* a : menu->actions()) a->setEnabled(true);
        });
    }
}

void Window::UpdateMenuEnabling(MenuItem* menu) {
    QMenu* qmenu = qtMenuBar_->findChild<QMenu*>(menu->Name);
    if (!qmenu) return;
    for (QAction* action : qmenu->actions()) {
        if (action->isSeparator()) continue;
        MenuItem* item = menu->Child(action->objectName());
        if (!item || !item->AutoEnable) continue;
        const QString& name = item->Name;
        bool handled = MenuHandler(name) != nullptr ||
                       dynamic_cast<QuitMenuItem*>(item) != nullptr ||
                       (GetAppObject() && GetAppObject()->MenuHandler(name));
        if (QWidget* focus = QApplication::focusWidget()) {
            for (auto& c : controls_)
                if ((c->Widget() == focus || c->Widget()->isAncestorOf(focus)) &&
                    c->MenuHandler(name))
                    handled = true;
        }
        action->setEnabled(handled);
    }
}

QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Activation may lag behind the show (or never come without a window manager): the dialog
    // still belongs to our window in front.
    for (Window* w : AllWindows())
        if (w->Visible()) return w->TopWidget();
    return nullptr;
}

ModalDialogScope::ModalDialogScope(QDialog& dialog)
    : window_(OwnerOf(dialog.parentWidget())), dialog_(&dialog) {
    if (window_) window_->dialogs_.emplace_back(&dialog);
}

ModalDialogScope::~ModalDialogScope() {
    if (!window_) return;
    std::erase_if(window_->dialogs_,
                  [this](const QPointer<QDialog>& d) { return d.isNull() || d == dialog_; });
    // Posted from the frame that ran the dialog, so it happens once that frame has returned.
    if (window_->closed_ && window_->dialogs_.empty()) window_->deleteLater();
}

bool ModalDialogScope::WindowClosed() const {
    return window_ && window_->closed_;
}

std::vector<Window*> OpenWindows() {
    return AllWindows();
}

void CloseAllWindows() {
    // Closing may open or close others; take them one at a time.
    while (!AllWindows().empty()) {
        Window* w = AllWindows().front();
        w->Close();
        std::erase(AllWindows(), w);
    }
}

}  // namespace rb
