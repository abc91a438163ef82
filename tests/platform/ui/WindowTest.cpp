/*
 * Checks rb::Window: the order in which its hooks and open events run when ImplicitInstance builds
 * a window, finding controls by index, name and class, edges locked on resize, canvas mouse
 * capture, menu command routing, menu shortcuts and quit, and centring on the main screen.
 * TestWindow takes its size, placement, menu bar and visibility from static members, which SetUp
 * resets before each test, so a test sets them before asking for the instance. Every hook appends
 * to g_events so that tests can check order. TearDown closes all windows and runs deferred
 * deletions, so each test starts with no window left over.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

namespace {

// Every hook and open event appends one line here; SetUp clears it, and the hook test compares it
// in order.
QStringList g_events;

// Logs its own name when opened, which shows that controls open in the order they were added and
// before the window does.
class RecordingLabel : public rb::Label {
  public:
    void Event_Open() override { g_events << QStringLiteral("open ") + Name(); }
};

class TestWindow : public rb::Window {
  public:
    // Static so a test can set them before ImplicitInstance builds the window; Layout reads them
    // at that point.
    static inline bool resizeable = false;
    static inline rb::MenuBar* bar = nullptr;
    static inline rb::Placement placement = rb::Placement::Default;
    static inline QSize size{300, 200};
    static inline bool visible = true;

    // The width and height set here are the content size; a menu bar adds to the top widget's
    // height without taking from it.
    void Layout() override {
        g_events << QStringLiteral("Layout");
        rb::WindowProperties p;
        p.width = size.width();
        p.height = size.height();
        p.placement = placement;
        p.visible = visible;
        p.minWidth = 200;
        p.minHeight = 100;
        p.title = QStringLiteral("Test");
        p.resizeable = resizeable;
        SetMenuBar(bar);
        _SetProperties(p);
    }
    // Controls are added in this order, so Control(0) is "first" and ControlCount is 4; the canvas
    // gets no rectangle here, and the canvas test sizes it itself.
    void CreateControls() override {
        g_events << QStringLiteral("CreateControls");
        _AddControl(QStringLiteral("first"), std::make_unique<RecordingLabel>());
        _AddControl(QStringLiteral("second"), std::make_unique<RecordingLabel>());
        _AddControl(QStringLiteral("button"), rb::Make<rb::PushButton>());
        _AddControl(QStringLiteral("canvas"), rb::Make<rb::Canvas>());
        rb::ControlSpec props;
        props.left = 10;
        props.top = 20;
        props.width = 100;
        props.height = 30;
        ControlAs<rb::Label>(QStringLiteral("first"))->_SetProperties(props);
        // All three controls start at 10,20 with size 100x30. When the window grows by 100 in
        // width, "second" goes from 100 to 200 wide.
        props.lockLeft = props.lockRight = true;  // widens
        ControlAs<rb::Label>(QStringLiteral("second"))->_SetProperties(props);
        // With only the right and bottom edges locked, growing by 100x50 moves the button from
        // 10,20 to 110,70 and keeps its size.
        props.lockLeft = false;  // moves
        props.lockBottom = true;
        ControlAs<rb::PushButton>(QStringLiteral("button"))->_SetProperties(props);
    }
    void AddMenuHandlers() override {
        g_events << QStringLiteral("AddMenuHandlers");
        // Returning true marks the command as handled, so the application's handler for the same
        // name is not reached.
        _AddMenuHandler(QStringLiteral("Mine"), [] {
            g_events << QStringLiteral("window handled Mine");
            return true;
        });
    }
    void Event_Open() override { g_events << QStringLiteral("window open"); }
    void Event_Close() override { g_events << QStringLiteral("window close"); }
};

// An empty subclass that is registered as the app object, so tests can give it menu handlers.
class AppWithHandler : public rb::Application {};

class WindowTest : public ::testing::Test {
  protected:
    // Restores the defaults: 300x200, default placement, fixed size, visible, no menu bar.
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
        g_events.clear();
        TestWindow::resizeable = false;
        TestWindow::bar = nullptr;
        TestWindow::placement = rb::Placement::Default;
        TestWindow::size = QSize(300, 200);
        TestWindow::visible = true;
        rb::RuntimeRegisterAppObject(&app);
    }
    // Closing only schedules the windows for deletion; flushing DeferredDelete deletes them, so
    // the next ImplicitInstance builds a fresh window. The app object is unregistered before the
    // fixture's `app` goes away.
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rb::RuntimeRegisterAppObject(nullptr);
    }
    AppWithHandler app;
};

// Neither the button nor the canvas is a RecordingLabel, so only "first" and "second" log their
// opening, and both come before "window open".
TEST_F(WindowTest, HooksRunBeforeOpenEventsControlsFirst) {
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    EXPECT_EQ(g_events,
              (QStringList{QStringLiteral("Layout"), QStringLiteral("CreateControls"),
                           QStringLiteral("AddMenuHandlers"), QStringLiteral("open first"),
                           QStringLiteral("open second"), QStringLiteral("window open")}));
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), QStringLiteral("Test"));
}

TEST_F(WindowTest, ControlsAreFoundByNameAndClass) {
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    EXPECT_EQ(w->ControlCount(), 4);
    EXPECT_EQ(w->Control(0)->Name(), QStringLiteral("first"));
    EXPECT_EQ(w->_ControlByName(QStringLiteral("nothing")), nullptr);
    // Lookups that fail throw: an unknown name gives NilObjectException, the wrong class gives
    // IllegalCastException, and index 4 (past 0..3) gives OutOfBoundsException. _ControlByName
    // returns null instead.
    EXPECT_THROW(w->ControlAs<rb::Label>(QStringLiteral("nothing")), rb::NilObjectException);
    EXPECT_THROW(w->ControlAs<rb::Canvas>(QStringLiteral("first")), rb::IllegalCastException);
    EXPECT_THROW(w->Control(4), rb::OutOfBoundsException);
    auto* first = w->ControlAs<rb::Label>(QStringLiteral("first"));
    EXPECT_EQ(QRect(first->Left(), first->Top(), first->Width(), first->Height()),
              QRect(10, 20, 100, 30));
}

// While the window is open, every call returns the same object; after it is closed and deleted,
// the next call builds and opens a new one.
TEST_F(WindowTest, OneImplicitInstanceWhileOpenAndANewOneAfterClose) {
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    EXPECT_EQ(rb::ImplicitInstance<TestWindow>(), w);
    QSignalSpy closed(w, &rb::Window::closed);
    w->Close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(g_events.contains(QStringLiteral("window close")));
    // Without this flush the closed window would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_events.clear();
    TestWindow* again = rb::ImplicitInstance<TestWindow>();
    EXPECT_TRUE(g_events.contains(QStringLiteral("window open")));
    EXPECT_FALSE(again->Closed());
}

TEST_F(WindowTest, ShowBringsBackAMinimisedWindow) {
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    w->TopWidget()->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(w->TopWidget()->isMinimized());
    w->Show();
    EXPECT_FALSE(w->TopWidget()->isMinimized());
    EXPECT_TRUE(w->Visible());
}

// The menu bar sits above the content, so the content keeps its 300x200 and only the top widget
// grows taller.
TEST_F(WindowTest, ContentAreaKeepsTheLayoutSizeBelowTheMenuBar) {
    rb::MenuBar bar;
    auto menu = std::make_unique<rb::MenuItem>();
    menu->Name = QStringLiteral("FileMenu");
    menu->Text = QStringLiteral("Ablage");
    bar.Append(std::move(menu));
    TestWindow::bar = &bar;
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    ASSERT_NE(w->QtMenuBar(), nullptr);
    EXPECT_EQ(w->Content()->size(), QSize(300, 200));
    EXPECT_GT(w->TopWidget()->height(), 200);
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowTest, LockedEdgesFollowTheWindowWhenResized) {
    TestWindow::resizeable = true;
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    ASSERT_EQ(w->Content()->size(), QSize(300, 200));
    // The content area follows the top widget's new size through the event loop, so the test waits
    // for 400x250 before reading the controls.
    w->TopWidget()->resize(400, 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Content()->size() == QSize(400, 250); }));
    auto geometry = [&](const char* name) {
        rb::RectControl* c = w->_ControlByName(QString::fromLatin1(name));
        return QRect(c->Left(), c->Top(), c->Width(), c->Height());
    };
    EXPECT_EQ(geometry("first"), QRect(10, 20, 100, 30));    // no locks
    EXPECT_EQ(geometry("second"), QRect(10, 20, 200, 30));   // left and right: wider
    EXPECT_EQ(geometry("button"), QRect(110, 70, 100, 30));  // right and bottom only: moved
}

// The mouse up is delivered only when OnMouseDown returned true, and then even if the release
// happens outside the canvas.
TEST_F(WindowTest, CanvasGetsTheMouseUpOnlyAfterATrueMouseDown) {
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    auto* canvas = w->ControlAs<rb::Canvas>(QStringLiteral("canvas"));
    canvas->SetWidth(20);
    canvas->SetHeight(20);
    int ups = 0;
    bool take = false;
    canvas->OnMouseDown = [&](rb::Canvas&, int, int) { return take; };
    canvas->OnMouseUp = [&](rb::Canvas&, int, int) { ++ups; };
    // The first press is declined (take is false), so its release must not count.
    QTest::mousePress(canvas->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(canvas->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ups, 0);
    take = true;
    QTest::mousePress(canvas->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(canvas->Widget(), Qt::LeftButton, {},
                        QPoint(500, 500));  // released outside
    EXPECT_EQ(ups, 1);
}

// A command goes to the window's handlers first, then to the application's. It returns false when
// no handler takes it.
TEST_F(WindowTest, MenuCommandsGoToTheWindowThenTheApplication) {
    bool appHandled = false;
    app._AddMenuHandler(QStringLiteral("Mine"), [&] { return appHandled = true; });
    app._AddMenuHandler(QStringLiteral("AppOnly"), [&] { return appHandled = true; });
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    EXPECT_TRUE(w->DoMenuCommand(QStringLiteral("Mine")));
    EXPECT_TRUE(g_events.contains(QStringLiteral("window handled Mine")));
    EXPECT_FALSE(appHandled);
    EXPECT_TRUE(w->DoMenuCommand(QStringLiteral("AppOnly")));
    EXPECT_TRUE(appHandled);
    EXPECT_FALSE(w->DoMenuCommand(QStringLiteral("Nobody")));
}

TEST_F(WindowTest, MenuItemsCarryShortcutsAndTheQuitItemQuits) {
    rb::MenuBar bar;
    auto menu = std::make_unique<rb::MenuItem>();
    menu->Name = QStringLiteral("FileMenu");
    menu->Text = QStringLiteral("Ablage");
    auto close = std::make_unique<rb::MenuItem>();
    close->Name = QStringLiteral("FileClose");
    close->Text = QStringLiteral("Schließen");
    close->KeyboardShortcut = QStringLiteral("Cmd+W");
    auto quit = std::make_unique<rb::QuitMenuItem>();
    quit->Name = QStringLiteral("FileQuit");
    quit->Text = QStringLiteral("E&xit");
    menu->Append(std::move(close));
    menu->Append(std::move(quit));
    bar.Append(std::move(menu));
    // _Lookup finds the quit item nested under FileMenu, while Child sees only the bar's direct
    // children.
    EXPECT_NE(bar._Lookup(QStringLiteral("FileQuit")), nullptr);
    EXPECT_EQ(bar.Child(QStringLiteral("FileQuit")), nullptr);  // not a direct child

    TestWindow::bar = &bar;
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    auto* closeAction = w->QtMenuBar()->findChild<QAction*>(QStringLiteral("FileClose"));
    ASSERT_NE(closeAction, nullptr);
    // The shortcut is written as "Cmd+W" but expected as Ctrl+W on the QAction.
    EXPECT_EQ(closeAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    auto* quitAction = w->QtMenuBar()->findChild<QAction*>(QStringLiteral("FileQuit"));
    ASSERT_NE(quitAction, nullptr);
    // Triggering the quit item sets Quitting and closes the open window, which runs its
    // Event_Close.
    quitAction->trigger();
    EXPECT_TRUE(rb::Quitting());
    EXPECT_TRUE(g_events.contains(QStringLiteral("window close")));
}

// A centred window is centred by the size it is shown at (its menu bar included), whatever its
// kind; one larger than the screen keeps its top left corner on it.
struct Centred {
    const char* name;
    QSize size;
    bool resizeable;
    bool menuBar;
    bool shownLater;  // hidden when built, shown afterwards (as the report window is)
};

// Combines the WindowTest setup and teardown with one Centred case per instantiation.
class CentredTest : public WindowTest, public ::testing::WithParamInterface<Centred> {};

TEST_P(CentredTest, TheWindowIsCentredOnTheMainScreenAtItsFinalSize) {
    const Centred& c = GetParam();
    rb::MenuBar bar;
    auto menu = std::make_unique<rb::MenuItem>();
    menu->Name = QStringLiteral("FileMenu");
    menu->Text = QStringLiteral("Ablage");
    bar.Append(std::move(menu));
    TestWindow::bar = c.menuBar ? &bar : nullptr;
    TestWindow::placement = rb::Placement::MainScreenCentre;
    TestWindow::size = c.size;
    TestWindow::resizeable = c.resizeable;
    TestWindow::visible = !c.shownLater;
    TestWindow* w = rb::ImplicitInstance<TestWindow>();
    // Cases with shownLater are built hidden (visible false in Layout) and centred only when Show
    // is called.
    if (c.shownLater) w->Show();
    ASSERT_TRUE(w->Visible());
    QWidget* top = w->TopWidget();
    EXPECT_EQ(w->Content()->size(), c.size);
    // The top widget is taller than the content exactly when a menu bar is present.
    EXPECT_EQ(top->height() > c.size.height(), c.menuBar);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = top->frameGeometry();
    // A window that fits must have its frame centre within one pixel of the available area's
    // centre and lie fully inside it. A larger one, like 4000x3000, must be placed at the area's
    // top left corner.
    if (c.size.width() <= area.width() && c.size.height() <= area.height()) {
        EXPECT_LE((frame.center() - area.center()).manhattanLength(), 1)
            << "window at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x"
            << frame.height() << " on " << area.width() << "x" << area.height();
        EXPECT_TRUE(area.contains(frame));
    } else {
        EXPECT_EQ(frame.topLeft(), area.topLeft());
    }
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Windows, CentredTest, ::testing::Values(
    Centred{"Fixed", {300, 200}, false, false, false},
    Centred{"FixedWithMenuBar", {300, 200}, false, true, false},
    Centred{"ResizableWithMenuBar", {600, 500}, true, true, false},
    Centred{"ResizableShownLater", {600, 500}, true, true, true},
    Centred{"LargerThanTheScreen", {4000, 3000}, true, true, true}),
    [](const ::testing::TestParamInfo<Centred>& p) { return std::string(p.param.name); });
// clang-format on

}  // namespace
