// The scan windows' Open events: whether the window is already shown while the scan starts,
// and that whatever is thrown on the way ends the start quietly.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <system_error>

#include "platform/base/RuntimeException.h"
#include "scans/Programme.h"
#include "scans/ScanRoot.h"
#include "scans/SystemExtensionsWindow.h"

namespace {

// What the probes' walks do instead of walking; set before a probe is made.
std::function<void()> gWalk;

// Each window as it is, but noting whether it was shown when its Open event began, and with
// its walk replaced by gWalk.
class ProgrammeProbe : public Programme {
  public:
    bool visibleAtOpen = false;
    void Event_Open() override {
        visibleAtOpen = Visible();
        Programme::Event_Open();
    }
    void CheckFolder(rb::FolderItemPtr, qint32) override { gWalk(); }
};

class ExtensionsProbe : public SystemExtensionsWindow {
  public:
    bool visibleAtOpen = false;
    void Event_Open() override {
        visibleAtOpen = Visible();
        SystemExtensionsWindow::Event_Open();
    }
    void CheckFolder(rb::FolderItemPtr) override { gWalk(); }
};

class ScanOpen : public ScanWindowTest {
  protected:
    void SetUp() override {
        ScanWindowTest::SetUp();
        ASSERT_TRUE(root.MakeDir(QStringLiteral("Applications")));
        gWalk = [] {};
    }
};

// The extension window shows itself and then starts its walk; the application window walks
// first and shows itself after.
TEST_F(ScanOpen, OnlyTheExtensionWindowIsShownBeforeItsWalk) {
    ProgrammeProbe* applications = rb::ImplicitInstance<ProgrammeProbe>();
    ExtensionsProbe* extensions = rb::ImplicitInstance<ExtensionsProbe>();
    EXPECT_FALSE(applications->visibleAtOpen);
    EXPECT_TRUE(extensions->visibleAtOpen);
    EXPECT_TRUE(applications->Visible());
    EXPECT_TRUE(extensions->Visible());
}

// Ours and the standard library's alike: the window stays open, and the steps after the
// failing one do not run (no timer).
TEST_F(ScanOpen, EveryExceptionOfTheStartIsDropped) {
    const std::pair<const char*, std::function<void()>> throws[] = {
        {"ours", [] { throw rb::NilObjectException(); }},
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"system_error",
         [] { throw std::system_error(std::make_error_code(std::errc::io_error)); }},
        {"anything", [] { throw 42; }},
    };
    for (const auto& [name, thrower] : throws) {
        SCOPED_TRACE(name);
        gWalk = thrower;
        ProgrammeProbe* applications = rb::ImplicitInstance<ProgrammeProbe>();
        ExtensionsProbe* extensions = rb::ImplicitInstance<ExtensionsProbe>();
        for (rb::Window* w : std::initializer_list<rb::Window*>{applications, extensions})
            EXPECT_TRUE(w->Visible() && !w->Closed());
        EXPECT_EQ(applications->Timer1()->Mode(), rb::Timer::ModeOff);
        EXPECT_EQ(extensions->Timer1()->Mode(), rb::Timer::ModeOff);
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
