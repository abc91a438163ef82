// The main window's "?" buttons: each opens the explanation page of its own row in the one
// explanation window, wherever the mouse is released.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <string>

#include "InfoTestSupport.h"
#include "app/MainWindow.h"
#include "mock/FakeDesktop.h"
#include "mock/FakeSystemInfo.h"
#include "platform/ui/Dialogs.h"
#include "shell/InfoWindow.h"

using namespace Qt::StringLiterals;

namespace {

struct Row {
    const char* canvas;  // the "?" of the main window's row
    const char* page;    // key of the explanation page it opens
    const char* title;
};

// Nine rows, the pages of the explanation window except Rosetta and KEXT; the reopening test picks
// rows by index, 4 being hVRAM and 7 hOS.
constexpr Row kRows[] = {
    {"hModell", "Modell", "Mac Modell"},
    {"hCPU", "CPU", "CPU"},
    {"hRAM", "RAM", "RAM (Arbeitsspeicher)"},
    {"hHD", "HD", "Festplatte"},
    {"hVRAM", "VRAM", "Video-RAM"},
    {"hOpenCL", "OpenCL", "OpenCL GPU"},
    {"h64", "64", "64-Bit-Modus"},
    {"hOS", "OS", "OS X Version"},
    {"hAppStore", "AppStore", "App Store"},
};

// The same 22 label names the explanation window has, here without positions.
constexpr const char* kInfoLabels[] = {
    "uCPU",    "iCPU",    "uRAM",    "iRAM",    "uHD",      "iHD",      "uVRAM",     "iVRAM",
    "iOpenCL", "uOpenCL", "i64",     "u64",     "uRosetta", "iRosetta", "iAppStore", "uAppStore",
    "uOS",     "iOS",     "iModell", "uModell", "iKEXT",    "uKEXT",
};

// The names of the labels whose Visible flag is on, sorted and joined by blanks.
std::string VisibleLabels(const InfoWindow& w) {
    QStringList shown;
    for (const char* name : kInfoLabels) {
        if (w.ControlAs<rb::Label>(QString::fromUtf8(name))->Visible())
            shown << QString::fromUtf8(name);
    }
    shown.sort();
    return shown.join(u' ').toStdString();
}

// Counted by dynamic type over all open windows.
int OpenInfoWindows() {
    const auto windows = rb::OpenWindows();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](rb::Window* w) {
        return dynamic_cast<InfoWindow*>(w) != nullptr;
    }));
}

class MainWindowHelpTest : public ::testing::Test {
  protected:
    // The fakes are installed before MainWindow::Instance(), so the window is made with them in
    // place; machine is static because the services keep only its address.
    static void SetUpTestSuite() {
        infotest::RegisterApp();
        infotest::UseBundle();
        static FakeSystemInfo machine;
        infotest::Services().desktop = &desktop_;
        infotest::Services().systemInfo = &machine;
        // The main window is made once for the suite and never closed; TearDown ends only the
        // explanation window.
        main_ = MainWindow::Instance();
    }
    void TearDown() override {
        // Each test starts without an explanation window; the desktop fake collects messages and
        // URLs over the whole suite.
        if (InfoWindow* info = FindInfoWindow()) infotest::CloseAndDelete(info);
        // Nothing here may reach the desktop.
        EXPECT_TRUE(desktop_.messages.isEmpty()) << desktop_.messages.join(u'\n').toStdString();
        EXPECT_TRUE(desktop_.urls.isEmpty()) << desktop_.urls.join(u'\n').toStdString();
    }

    static InfoWindow* FindInfoWindow() {
        for (rb::Window* w : rb::OpenWindows())
            if (auto* info = dynamic_cast<InfoWindow*>(w)) return info;
        return nullptr;
    }

    // A left click on the row's "?", released at `release` (canvas coordinates).
    static void Click(const Row& row, QPoint release) {
        QWidget* widget = main_->ControlAs<rb::Canvas>(QString::fromUtf8(row.canvas))->Widget();
        // The press is always at 6,6 inside the canvas and only the release point varies.
        QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseRelease(widget, Qt::LeftButton, {}, release);
    }

    static inline MainWindow* main_ = nullptr;
    static inline FakeDesktop desktop_;
};

TEST_F(MainWindowHelpTest, EachQuestionMarkOpensItsRowsPageInTheOneInfoWindow) {
    ASSERT_TRUE(main_->Visible());
    ASSERT_EQ(FindInfoWindow(), nullptr);
    const struct {
        const char* how;
        QPoint release;
    } releases[] = {
        {"released on the canvas", QPoint(6, 6)},
        {"released outside the canvas", QPoint(-40, 90)},
    };
    // Remembers the first window found; every later click, in both rounds, must land in that same
    // window.
    InfoWindow* info = nullptr;
    for (const auto& r : releases) {
        for (const Row& row : kRows) {
            SCOPED_TRACE(std::string(row.canvas) + ", " + r.how);
            Click(row, r.release);
            InfoWindow* now = FindInfoWindow();
            ASSERT_NE(now, nullptr) << "no explanation window";
            if (info == nullptr) info = now;
            EXPECT_EQ(now, info) << "a second explanation window";
            EXPECT_EQ(OpenInfoWindows(), 1);
            EXPECT_TRUE(now->Visible());
            const QString key = QString::fromUtf8(row.page);
            // E.g. row hCPU must leave exactly "iCPU uCPU" visible.
            EXPECT_EQ(VisibleLabels(*now), "i" + std::string(row.page) + " u" + row.page);
            EXPECT_EQ(now->ControlAs<rb::Label>(u"u"_s + key)->Text(),
                      QString::fromUtf8(row.title));
        }
    }
}

TEST_F(MainWindowHelpTest, ClickAfterClosingTheInfoWindowOpensANewOne) {
    Click(kRows[4], QPoint(6, 6));  // hVRAM
    QPointer<InfoWindow> first = FindInfoWindow();
    ASSERT_FALSE(first.isNull());
    // The menu command closes the explanation window; the flush then deletes it.
    first->DoMenuCommand(u"FileClose"_s);
    infotest::FlushDeletes();
    ASSERT_TRUE(first.isNull());
    EXPECT_TRUE(main_->Visible()) << "closing the explanation window touched the main window";

    Click(kRows[7], QPoint(6, 6));  // hOS
    InfoWindow* second = FindInfoWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(VisibleLabels(*second), "iOS uOS");
    // Top 96 is the moved place, so the new window shows its page at the standard spot.
    EXPECT_EQ(second->uOS()->Top(), 96);
}

// A press alone opens nothing: the page comes with the release.
TEST_F(MainWindowHelpTest, PressWithoutReleaseOpensNothing) {
    QWidget* widget = main_->hCPU()->Widget();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(6, 6));
    // Checked between the press and the release.
    EXPECT_EQ(FindInfoWindow(), nullptr);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_NE(FindInfoWindow(), nullptr);
    EXPECT_EQ(VisibleLabels(*FindInfoWindow()), "iCPU uCPU");
}

}  // namespace
