// Run by startup_bench on its X display: opens the main window, presses "Fehler melden" and
// prints the time to the forum window's first paint, once with the web engine module still
// closed (cold) and once more after closing that window (warm).
// Output: "cold <press ms> <paint ms>" and "warm <press ms> <paint ms>", where press is the
// time the button's handler took (window and web view made) and paint the time from the
// press to the window's first paint event.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <map>

#include "app/App.h"
#include "app/MainWindow.h"
#include "mock/FakeServices.h"
#include "platform/ui/Application.h"
#include "reporting/ForumFenster.h"

namespace {

// The first paint of each top-level window, in ms on one clock.
class PaintWatch : public QObject {
  public:
    PaintWatch() { clock_.start(); }
    double Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    double FirstPaint(const QWidget* top) const {
        auto it = first_.find(top);
        return it == first_.end() ? -1 : it->second;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            first_.try_emplace(static_cast<QWidget*>(watched)->window(), Now());
        return false;
    }

  private:
    QElapsedTimer clock_;
    std::map<const QWidget*, double> first_;
};

bool WaitForPaint(const PaintWatch& watch, const QWidget* top) {
    QElapsedTimer t;
    t.start();
    while (watch.FirstPaint(top) < 0 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return watch.FirstPaint(top) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    rb::RuntimeInit(argc, argv);
    // The real machine and engine; the log is kept, and the thread's host does not resolve
    // here: the load fails, and its message box is only recorded.
    FakeServices fakes;
    fakes.services.systemInfo = nullptr;
    fakes.services.executablePath = QStringLiteral(KELVARO_BUNDLE_DIR "/Contents/MacOS/Kelvaro");
    App app;  // the application object makes the menu bar the windows show
    rb::RuntimeRegisterAppObject(&app);
    PaintWatch watch;
    qApp->installEventFilter(&watch);

    MainWindow* main = MainWindow::Instance();
    if (!WaitForPaint(watch, main->TopWidget())) return 1;
    for (const char* round : {"cold", "warm"}) {
        const double start = watch.Now();
        main->PushButton2()->Push();
        const double pressed = watch.Now();
        ForumFenster* forum = ForumFenster::Instance();
        if (!WaitForPaint(watch, forum->TopWidget())) return 1;
        std::printf("%s %.2f %.2f\n", round, pressed - start,
                    watch.FirstPaint(forum->TopWidget()) - start);
        std::fflush(stdout);
        forum->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    qApp->removeEventFilter(&watch);
    rb::ReleaseWindows();
    rb::RuntimeRegisterAppObject(nullptr);
    return rb::RuntimeExit();
}
