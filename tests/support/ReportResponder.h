#pragma once

#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/ui/PopupMenu.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"
#include "reporting/BugReporter.h"

namespace testsupport {

// What a report window held when it was shown.
struct ShownReport {
    QString reason;
    QString descriptionCaption;
    QString details;
    QStringList classifications;
};

// Closes every report window as soon as it is shown modally, keeping what it held. Lives on
// the test's thread; the check runs inside the window's own modal loop.
class ReportResponder {
  public:
    ReportResponder() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start();
    }

    std::vector<ShownReport> reports;
    // Runs on the window before it is closed (tests that look at more than the above).
    std::function<void(BugReporter&)> inspect;

  private:
    static QStringList Rows(const rb::PopupMenu& menu) {
        QStringList rows;
        for (int i = 0; i < menu.ListCount(); ++i) rows << menu.List(i);
        return rows;
    }
    void Check() {
        for (rb::Window* w : rb::OpenWindows()) {
            auto* report = dynamic_cast<BugReporter*>(w);
            if (report == nullptr || !report->Visible() || report->Closed()) continue;
            reports.push_back(
                {report->ControlAs<rb::Label>(QStringLiteral("Reason"))->Text(),
                 report->ControlAs<rb::Label>(QStringLiteral("StaticText4"))->Text(),
                 report->ControlAs<rb::TextArea>(QStringLiteral("iDetails"))->Text(),
                 Rows(*report->ControlAs<rb::PopupMenu>(QStringLiteral("iClassification")))});
            if (inspect) inspect(*report);
            report->Close();
        }
    }

    QTimer timer_;
};

}  // namespace testsupport
