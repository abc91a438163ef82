// Timers belong to their window: they stop when it closes and go when it is deleted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/ui/Application.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

namespace {

class TickingWindow : public rb::Window {
  public:
    QPointer<rb::Timer> timer;
    void CreateControls() override {
        timer = new rb::Timer(*this);
        timer->SetPeriod(10);
    }
};

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
    }
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Handles events for `periods` periods of a 10 ms timer. Unlike the test library's waits,
    // it leaves deferred deletions alone, so a closed window is still there to be ticked.
    static void RunFor(int periods) {
        QTimer clock;
        QSignalSpy spy(&clock, &QTimer::timeout);
        clock.start(10);
        const QDeadlineTimer deadline(5000);
        while (spy.count() < periods && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_GE(spy.count(), periods);
    }
};

TEST_F(TimerTest, NoTickReachesAClosedWindowAndTheTimerGoesWithIt) {
    auto* w = rb::ImplicitInstance<TickingWindow>();
    int ticks = 0;
    QPointer<rb::Timer> timer = w->timer;
    timer->OnAction = [&ticks](rb::Timer&) { ++ticks; };
    timer->SetMode(rb::Timer::ModeMultiple);
    WAIT_FOR(ticks >= 2, 5000);

    w->Close();
    const int atClose = ticks;
    RunFor(5);
    ASSERT_FALSE(timer.isNull()) << "the window must still be there to be ticked";
    EXPECT_EQ(ticks, atClose);
    EXPECT_EQ(timer->Mode(), rb::Timer::ModeOff);
    timer->SetMode(rb::Timer::ModeMultiple);  // a late start stays off
    EXPECT_EQ(timer->Mode(), rb::Timer::ModeOff);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull()) << "deleted with its window";
}

// start 1000, period 10: the grid is 1010, 1020, 1030, ...
TEST(NextTickOnGridTest, FirstGridPointAfterNow) {
    const struct {
        qint64 now, next;
    } cases[] = {
        {1000, 1010},                // at the start: one period on
        {990, 1010},                 // before the start (a clock read early)
        {1009, 1010}, {1010, 1020},  // on a point: that one is being served
        {1011, 1020},                // a little late: the grid is kept
        {1035, 1040},  // late by more than a period: the missed points are skipped, no burst
        {1100, 1110},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rb::NextTickOnGrid(1000, 10, c.now), c.next) << "now " << c.now;
}

TEST_F(TimerTest, SingleModeFiresOnceAndTurnsOff) {
    rb::Timer* timer = rb::ImplicitInstance<TickingWindow>()->timer;
    int ticks = 0;
    timer->OnAction = [&ticks](rb::Timer&) { ++ticks; };
    timer->SetMode(rb::Timer::ModeSingle);
    WAIT_FOR(ticks == 1, 5000);
    EXPECT_EQ(timer->Mode(), rb::Timer::ModeOff);
    RunFor(3);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
