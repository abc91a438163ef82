#include "platform/ui/Yield.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <vector>

namespace rb {

namespace {

constexpr qint64 kFrameMs = 16;

// While input runs under a loop: holds back what would end a window or an object that the
// loop may still be using, to be asked for again afterwards.
class HoldBack : public QObject {
  public:
    HoldBack() : level_(QThread::currentThread()->loopLevel()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HoldBack() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject>& target : closes_)
            if (target) QCoreApplication::postEvent(target, new QCloseEvent);
        for (const QPointer<QObject>& target : deletes_)
            if (target) target->deleteLater();
    }
    HoldBack(const HoldBack&) = delete;
    HoldBack& operator=(const HoldBack&) = delete;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        // A dialog run from the input (its own event loop) closes and cleans up as usual.
        if (QThread::currentThread()->loopLevel() != level_) return false;
        switch (event->type()) {
            case QEvent::DeferredDelete:
                deletes_.emplace_back(target);
                return true;
            case QEvent::Close:
                if (!target->isWidgetType() && !target->isWindowType()) return false;
                event->ignore();  // a close() waiting for the answer sees a refusal
                closes_.emplace_back(target);
                return true;
            default:
                return false;
        }
    }

  private:
    const int level_;
    std::vector<QPointer<QObject>> closes_;
    std::vector<QPointer<QObject>> deletes_;
};

}  // namespace

void YieldToFramework() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < kFrameMs) return;
    sinceLast.start();
    // Widgets ask to be repainted with posted UpdateRequest events; only those are handed out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void YieldToInput() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < kFrameMs) return;
    if (QCoreApplication::instance() == nullptr) return;
    HoldBack hold;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    // Measured from the end: a pass that took long still leaves the loop its frame of work.
    sinceLast.start();
}

}  // namespace rb
