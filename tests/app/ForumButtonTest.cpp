// "Fehler melden": the forum thread in the forum window, or with Option held in the browser.
#include <gtest/gtest.h>

#include <QTest>

#include "app/support/AppTestSupport.h"
#include "mock/FakeWebView.h"
#include "platform/ui/Window.h"
#include "reporting/ForumFenster.h"
#include "shell/Settings.h"

namespace {

// The main window without its readiness tests; they play no part here.
class UntestedMainWindow : public MainWindow {
  public:
    void Test() override {}
};

class ForumButtonTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Installed for the whole test, so each web view the forum window makes is recorded in
        // module.views. The tests read the loads made in it from there.
        services.webViews = &module;
        main = rb::ImplicitInstance<UntestedMainWindow>();
    }
    void TearDown() override {
        AppTest::TearDown();
        // The fake module is detached only after the base TearDown has run.
        services.webViews = nullptr;
    }

    // Option as the handler will read it.
    void SetOption(bool held) { fakes.desktop.optionKey = held; }

    static std::vector<ForumFenster*> ForumWindows() {
        std::vector<ForumFenster*> found;
        // Collects the open forum windows in rb::OpenWindows order; the tests expect none or
        // exactly one.
        for (rb::Window* w : rb::OpenWindows())
            if (auto* f = dynamic_cast<ForumFenster*>(w)) found.push_back(f);
        return found;
    }

    // PushButton2 is the "Fehler melden" button. The main-window test places it rightmost, at left
    // 426, where the captions sorted by position end with that text.
    void Press() { main->PushButton2()->Push(); }

    FakeWebViewModule module;
    UntestedMainWindow* main = nullptr;
};

TEST_F(ForumButtonTest, WithoutOptionShowsTheWindowThenLoadsTheThread) {
    Press();
    ASSERT_EQ(ForumWindows().size(), 1u);
    ForumFenster* forum = ForumWindows()[0];
    EXPECT_TRUE(forum->Visible());
    // The front of rb::OpenWindows is taken as the frontmost window.
    EXPECT_EQ(rb::OpenWindows().front(), forum);
    ASSERT_EQ(module.views.size(), 1u);
    ASSERT_EQ(module.views[0]->loads.size(), 1u);
    EXPECT_EQ(module.views[0]->loads[0].url, settings::ForumThreadURL());
    // windowInFront records whether the forum window was already in front when the load was asked
    // for. It therefore checks the order: show first, then load.
    EXPECT_TRUE(module.views[0]->loads[0].windowInFront) << "shown before the load is asked for";
    // urls collects what was opened in the browser; here nothing was.
    EXPECT_TRUE(urls.isEmpty());
}

TEST_F(ForumButtonTest, SecondPressBringsTheSameWindowForwardAndLoadsTheThreadAgain) {
    Press();
    ForumFenster* forum = ForumWindows().at(0);
    // This navigation counts as loads[1], so the second press's reload must appear as loads[2],
    // three loads in all.
    forum->web()->LoadURL(QStringLiteral("http://elsewhere.example/"));
    // Puts the main window in front, so the next press has to bring the existing forum window
    // forward itself.
    main->Show();
    ASSERT_EQ(rb::OpenWindows().front(), main);

    Press();
    ASSERT_EQ(ForumWindows().size(), 1u);
    EXPECT_EQ(ForumWindows()[0], forum);
    EXPECT_EQ(rb::OpenWindows().front(), forum);
    ASSERT_EQ(module.views[0]->loads.size(), 3u);
    EXPECT_EQ(module.views[0]->loads[2].url, settings::ForumThreadURL());
    EXPECT_TRUE(module.views[0]->loads[2].windowInFront)
        << "brought forward before the load is asked for";
}

TEST_F(ForumButtonTest, WithOptionOpensTheThreadInTheBrowserOnly) {
    SetOption(true);
    Press();
    EXPECT_EQ(urls, QStringList{settings::ForumThreadURL()});
    EXPECT_TRUE(ForumWindows().empty());
    EXPECT_TRUE(module.views.empty()) << "no web view is made";

    // An open forum window keeps its page and its place.
    SetOption(false);
    // Without Option, the press makes the one forum window, with one load.
    Press();
    ForumFenster* forum = ForumWindows().at(0);
    main->Show();
    SetOption(true);
    Press();
    EXPECT_EQ(urls.size(), 2);
    // The Option press only adds a browser open: the forum view keeps its single load and the main
    // window stays in front.
    EXPECT_EQ(module.views[0]->loads.size(), 1u);
    EXPECT_EQ(rb::OpenWindows().front(), main);
    EXPECT_EQ(ForumWindows(), std::vector<ForumFenster*>{forum});
}

TEST_F(ForumButtonTest, OptionIsReadAtEachPress) {
    SetOption(true);
    Press();
    SetOption(false);
    Press();
    // Only the first press, made with Option, reached the browser; the second made the forum
    // window.
    EXPECT_EQ(urls.size(), 1);
    EXPECT_EQ(ForumWindows().size(), 1u);
}

}  // namespace
