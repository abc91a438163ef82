// The yield point of long loops and the scan timer.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"
#include "platform/ui/Yield.h"
#include "support/Wait.h"

namespace {

class CountingWidget : public QWidget {
  public:
    int paints = 0;
    int closes = 0;
    int keys = 0;
    std::function<void()> onKey;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    void keyPressEvent(QKeyEvent*) override {
        ++keys;
        if (onKey) onKey();
    }
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

// Passes the yield point as a walk does, for `ms` or until `done` holds.
void Walk(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done()) rb::YieldToFramework();
}

TEST(YieldTest, RepaintsButRunsNothingElse) {
    CountingWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    const int before = window.paints;
    window.update();
    Walk(2000, [&] { return window.paints > before; });
    EXPECT_GT(window.paints, before);

    // Asked to close, a timer due, an object to delete: none of it happens under the walk.
    QCoreApplication::postEvent(&window, new QCloseEvent);
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    window.update();
    Walk(100, [] { return false; });
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fired);
    EXPECT_FALSE(doomed.isNull());

    // Back in the event loop, they do.
    WAIT_FOR(fired && window.closes == 1, 5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(doomed.isNull());
}

// A walk over a volume answers the user: input and queued events pass; timers, close requests
// and deletions asked for under it wait until it has returned.
TEST(YieldTest, AWalkLetsInputThroughButNothingThatEndsAWindow) {
    CountingWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    QPointer<QObject> doomed = new QObject;
    window.onKey = [&doomed] { doomed->deleteLater(); };  // as a command may, under the walk
    QCoreApplication::postEvent(&window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier));
    QCoreApplication::postEvent(&window, new QCloseEvent);
    bool fired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&fired] { fired = true; });
    timer.start(1);
    const auto walk = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) rb::YieldToInput();
    };
    walk(200);
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(fired);
    EXPECT_FALSE(doomed.isNull());

    WAIT_FOR(fired && window.closes == 1 && doomed.isNull(), 5000);
}

// A dialog that a command runs under the walk has its own loop: it closes as usual.
TEST(YieldTest, ADialogRunUnderAWalkClosesAsUsual) {
    CountingWidget window;
    bool closed = false, stuck = false;
    window.onKey = [&closed, &stuck] {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.close(); });
        // A refused close refuses reject() too (it closes the same way); hiding the dialog ends
        // its loop without asking, so the test fails instead of hanging.
        QTimer::singleShot(3000, &dialog, [&dialog, &stuck] {
            stuck = true;
            dialog.hide();
        });
        dialog.exec();
        closed = true;
    };
    QCoreApplication::postEvent(&window,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && !closed) rb::YieldToInput();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(stuck);
}

TEST(TimerTest, TicksPreciselyAndKeepsItsPeriodWhenSwitchedOnAgain) {
    rb::Window window;
    rb::Timer timer(window);
    auto* qt = timer.findChild<QTimer*>();
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->timerType(), Qt::PreciseTimer);

    int ticks = 0;
    timer.OnAction = [&ticks](rb::Timer&) { ++ticks; };
    timer.SetPeriod(10);
    timer.SetMode(rb::Timer::ModeMultiple);
    WAIT_FOR(ticks >= 3, 5000);

    // Switched on again and again, faster than its period, it still ticks.
    timer.SetPeriod(60000);
    timer.SetMode(rb::Timer::ModeMultiple);
    QElapsedTimer clock;
    clock.start();
    while (qt->remainingTime() > 59990 && clock.elapsed() < 5000) {
    }
    const int left = qt->remainingTime();
    ASSERT_LE(left, 59990) << "the timer did not run down within 5 s";
    timer.SetMode(rb::Timer::ModeMultiple);
    EXPECT_LE(qt->remainingTime(), left);
    timer.Reset();
    EXPECT_GT(qt->remainingTime(), left);

    timer.SetMode(rb::Timer::ModeOff);
    EXPECT_FALSE(qt->isActive());
}

}  // namespace
