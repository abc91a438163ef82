// The forum window's layout and handlers, on a web view that loads nothing: the tests raise
// the page's events themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <algorithm>

#include "mock/FakeServices.h"
#include "mock/FakeWebView.h"
#include "platform/base/FolderItem.h"
#include "platform/base/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reporting/ForumFenster.h"
#include "support/Wait.h"

using namespace Qt::StringLiterals;

namespace {

std::vector<ForumFenster*> ForumWindows() {
    std::vector<ForumFenster*> found;
    for (rb::Window* w : rb::OpenWindows())
        if (auto* f = dynamic_cast<ForumFenster*>(w)) found.push_back(f);
    return found;
}

class ForumFensterTest : public ::testing::Test {
  protected:
    // Points the services' web view module at the fake, so each window's view is a FakeWebView
    // recorded in module.views and nothing is loaded.
    void SetUp() override { fakes.services.webViews = &module; }
    // Releases every window, so the next test's ForumFenster::Instance() builds a fresh window.
    void TearDown() override { rb::ReleaseWindows(); }

    // The page events of the view made for `window`.
    rb::WebViewHost& Page(ForumFenster* window) {
        // Finds the fake view whose widget lies inside this window's web control. A missing view
        // throws logic_error, so the test fails instead of using a dangling reference.
        for (FakeWebView* v : module.views)
            if (v->widget && window->web()->Widget()->isAncestorOf(v->widget)) return *v->host;
        throw std::logic_error("no view");
    }

    // Declared before fakes, so it is destroyed after them and outlives the pointer that SetUp
    // stores in fakes.services.
    FakeWebViewModule module;
    FakeServices fakes;
    // References into the fakes: log collects every logged line, and messages collects every text
    // shown to the user in a message box.
    QStringList& log = fakes.log.lines;
    QStringList& messages = fakes.desktop.messages;
};

TEST_F(ForumFensterTest, LayoutHasTheFourControlsAndTheIntroText) {
    ForumFenster* w = ForumFenster::Instance();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), u"Problem melden"_s);
    EXPECT_EQ(w->Width(), 600);
    EXPECT_EQ(w->Height(), 600);
    EXPECT_EQ(w->Content()->minimumSize(), QSize(600, 400));
    EXPECT_EQ(w->Content()->palette().color(QPalette::Window), QColor(Qt::white));

    ASSERT_EQ(w->ControlCount(), 4);
    // Control order as the window reports it: status line, web view, intro label, progress bar.
    const QStringList order = {u"Status"_s, u"web"_s, u"Label1"_s, u"bar"_s};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->Control(i)->Name(), order[i]);
    EXPECT_EQ(w->Label1()->Text(),
              u"Falls Sie einen Fehler in unserem Kelvaro gefunden haben, freuen wir uns über eine "
              u"Mitteilung. "
              u"Sie können in diesem Fenster die Mitteilungen anderer Anwender lesen und einen "
              u"eigenen Kommentar "
              u"dazu abgeben. Dieser wird nach dem Absenden im Brisanthe-Forum veröffentlicht."_s);
    EXPECT_EQ(w->Status()->Text(), QString());
    EXPECT_EQ(w->web()->Renderer, 0);
    EXPECT_TRUE(w->bar()->Visible());
    EXPECT_EQ(w->bar()->Value(), 0);
    EXPECT_EQ(w->bar()->Maximum(), 100);

    // The locks: the web view grows both ways, the status line across, the bar keeps its corner.
    w->Content()->resize(700, 500);
    // Content is 700x500. The web view spans the full width from y 88, 399 high, down to 487. The
    // label keeps 20 px margins, so it is 700-40 = 660 wide. The bar keeps its 20 px right margin
    // and sits on the bottom edge (580+100 = 680, 482+18 = 500). The status line ends 12 px before
    // the bar (580-12 = 568).
    EXPECT_EQ(w->web()->Widget()->geometry(), QRect(0, 88, 700, 399));
    EXPECT_EQ(w->Status()->Widget()->geometry(), QRect(0, 486, 568, 15));
    EXPECT_EQ(w->bar()->Widget()->geometry(), QRect(580, 482, 100, 18));
    EXPECT_EQ(w->Label1()->Widget()->geometry(), QRect(20, 14, 660, 68));
}

TEST_F(ForumFensterTest, ImplicitInstanceIsKeptWhileOpen) {
    ForumFenster* first = ForumFenster::Instance();
    EXPECT_EQ(ForumFenster::Instance(), first);
    first->Close();
    // Runs the deferred deletes so the closed window is really gone. The count of 1 below then
    // proves that Instance() made a new window rather than reviving the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ForumFenster* second = ForumFenster::Instance();
    EXPECT_EQ(ForumWindows().size(), 1u);
    EXPECT_TRUE(second->Visible());
}

TEST_F(ForumFensterTest, BarFollowsTheLoad) {
    ForumFenster* w = ForumFenster::Instance();
    rb::WebViewHost& page = Page(w);
    page.PageLoadStarted(u"http://a.example/"_s);
    EXPECT_TRUE(w->bar()->Visible());
    EXPECT_EQ(w->bar()->Value(), 0);
    page.PageProgress(u"http://a.example/"_s, 42);
    EXPECT_EQ(w->bar()->Value(), 42);
    // The second argument reaches the log as "SecurityChanged: False", written just before
    // DocumentComplete.
    page.PageLoaded(u"http://a.example/"_s, false);
    EXPECT_FALSE(w->bar()->Visible());
    EXPECT_EQ(w->bar()->Value(), 100);
    // A new load shows it again from 0.
    page.PageLoadStarted(u"http://b.example/"_s);
    EXPECT_TRUE(w->bar()->Visible());
    EXPECT_EQ(w->bar()->Value(), 0);

    // Progress is logged with the address only, not the percentage. The empty progress of the
    // second load is not logged at all.
    EXPECT_EQ(log, QStringList({u"ForumFenster.web.DocumentBegin: http://a.example/"_s,
                                u"ForumFenster.web.DocumentProgressChanged: http://a.example/"_s,
                                u"ForumFenster.web.SecurityChanged: False"_s,
                                u"ForumFenster.web.DocumentComplete: http://a.example/"_s,
                                u"ForumFenster.web.DocumentBegin: http://b.example/"_s}));
}

TEST_F(ForumFensterTest, StatusTitleSecurityAndCancelLoad) {
    ForumFenster* w = ForumFenster::Instance();
    rb::WebViewHost& page = Page(w);

    page.PageStatus(u"https://www.brisanthe.example/link"_s);
    EXPECT_EQ(w->Status()->Text(), u"https://www.brisanthe.example/link"_s);
    // An empty status text clears the line but leaves no log entry, as the log below shows.
    page.PageStatus(QString());
    EXPECT_EQ(w->Status()->Text(), QString());

    page.PageTitle(u"Forum"_s);
    EXPECT_EQ(w->Title(), u"Forum"_s);
    page.PageTitle(u"Thema"_s);
    EXPECT_EQ(w->Title(), u"Thema"_s);

    page.PageLoaded(u"https://s.example/"_s, true);
    // The navigation handler answers false and logs the target under the name CancelLoad.
    EXPECT_FALSE(page.PageNavigation(u"https://s.example/next"_s));

    EXPECT_EQ(log,
              QStringList({u"ForumFenster.web.StatusChanged: https://www.brisanthe.example/link"_s,
                           u"ForumFenster.web.TitleChanged: Forum"_s,
                           u"ForumFenster.web.TitleChanged: Thema"_s,
                           u"ForumFenster.web.SecurityChanged: True"_s,
                           u"ForumFenster.web.DocumentComplete: https://s.example/"_s,
                           u"ForumFenster.web.CancelLoad: https://s.example/next"_s}));
}

TEST_F(ForumFensterTest, EachErrorShowsItsOwnMessageAndLogsIt) {
    ForumFenster* w = ForumFenster::Instance();
    rb::WebViewHost& page = Page(w);
    // Each failure shows "Fehler <code>: <text>" once, writes the same line to the log, and keeps
    // the window open.
    page.PageFailed(-105, u"net::ERR_NAME_NOT_RESOLVED"_s);
    page.PageFailed(404, u"Not Found"_s);
    const QStringList expected = {u"Fehler -105: net::ERR_NAME_NOT_RESOLVED"_s,
                                  u"Fehler 404: Not Found"_s};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->Closed());
}

TEST_F(ForumFensterTest, NewWindowOpensAnotherForumWindowWithItsOwnHandlers) {
    ForumFenster* first = ForumFenster::Instance();
    // The handler answers with the view of a newly opened forum window, which the checks below
    // locate inside that window's web control.
    rb::WebView* returned = Page(first).PageNewWindow();
    ASSERT_NE(returned, nullptr);

    const auto windows = ForumWindows();
    ASSERT_EQ(windows.size(), 2u);
    ForumFenster* second = windows[0] == first ? windows[1] : windows[0];
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(second->Title(), u"Problem melden"_s);
    EXPECT_EQ(second->ControlCount(), 4);
    EXPECT_TRUE(second->web()->Widget()->isAncestorOf(returned->Widget()));
    // A window opened this way never becomes the implicit instance, and its title changes stay its
    // own.
    EXPECT_EQ(ForumFenster::Instance(), first);

    Page(second).PageTitle(u"Neu"_s);
    EXPECT_EQ(second->Title(), u"Neu"_s);
    EXPECT_EQ(first->Title(), u"Problem melden"_s);
    EXPECT_EQ(log, QStringList(
                       {u"ForumFenster.web.NewWindow"_s, u"ForumFenster.web.TitleChanged: Neu"_s}));

    // Closing the implicit instance leaves the other one open.
    first->Close();
    EXPECT_FALSE(second->Closed());
}

TEST_F(ForumFensterTest, EditMenuActsOnTheWebViewWhileItHasTheFocus) {
    ForumFenster* w = ForumFenster::Instance();
    FakeWebView* view = module.views.back();
    // The edit items act only while the page has the focus, so the window is activated and focused
    // first. Focus arrives asynchronously, hence the wait.
    QApplication::setActiveWindow(w->TopWidget());
    view->widget->setFocus();
    WAIT_FOR(QApplication::focusWidget() == view->widget.data(), 5000);

    for (const char* item : {"EditClear", "EditCopy", "EditCut", "EditPaste", "EditSelectAll"})
        EXPECT_TRUE(w->DoMenuCommand(QString::fromUtf8(item))) << item;
    EXPECT_EQ(view->edits,
              (std::vector<rb::WebEdit>{rb::WebEdit::Clear, rb::WebEdit::Copy, rb::WebEdit::Cut,
                                        rb::WebEdit::Paste, rb::WebEdit::SelectAll}));
    // Undo is not among the items the page handles.
    EXPECT_FALSE(w->DoMenuCommand(u"EditUndo"_s));

    // Without the focus in the page, the window itself has nothing for these items.
    w->Label1()->Widget()->setFocusPolicy(Qt::StrongFocus);
    w->Label1()->Widget()->setFocus();
    WAIT_FOR(QApplication::focusWidget() == w->Label1()->Widget(), 5000);
    EXPECT_FALSE(w->DoMenuCommand(u"EditCopy"_s));
    EXPECT_EQ(view->edits.size(), 5u);
}

// "Schließen" (Ctrl+W) closes the forum window in front, and only that one.
TEST_F(ForumFensterTest, CloseMenuItemClosesOnlyThisWindow) {
    ForumFenster* first = ForumFenster::Instance();
    // Calls the new-window handler directly. The returned viewer's Window() is the second forum
    // window.
    rb::HTMLViewer* viewer = first->web_NewWindow(*first->web());
    auto* second = dynamic_cast<ForumFenster*>(viewer->Window());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->DoMenuCommand(u"FileClose"_s));
    EXPECT_TRUE(second->Closed());
    EXPECT_FALSE(first->Closed());
}

TEST_F(ForumFensterTest, ClosedWindowHearsNoMoreFromItsPage) {
    ForumFenster* w = ForumFenster::Instance();
    rb::WebViewHost& page = Page(w);
    // After Close the page's events must reach no handler: no message and no log line.
    w->Close();
    page.PageFailed(-3, u"net::ERR_ABORTED"_s);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

}  // namespace

namespace {

// Without the engine module nothing is left half made: the error goes to the caller.
TEST(ForumFensterWithoutModule, RaisesAndLeavesNoWindow) {
    FakeServices fakes;
    // No fake web view module is set, and the bundle path leads nowhere, so the engine module
    // cannot be found. Instance() throws, and once the deferred deletes have run no forum window
    // remains.
    fakes.services.executablePath = u"/nonexistent-kelvaro/Contents/MacOS/Kelvaro"_s;
    EXPECT_THROW(ForumFenster::Instance(), rb::UnsupportedOperationException);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ForumWindows().empty());
}

}  // namespace
