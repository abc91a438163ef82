#include "reporting/BugReporter.h"

#include <QKeySequence>
#include <QShortcut>

#include "platform/base/System.h"
#include "platform/ui/Layout.h"

// A plain form until the full report window lands: reason, description caption, details and
// the two buttons, with Escape pressing Cancel.

namespace {

const rb::WindowProperties kWindow{.title = QStringLiteral("BugReporter"),
                                   .width = 600,
                                   .height = 500,
                                   .visible = false,
                                   .resizeable = true};

// clang-format off
const rb::ControlRow kControls[] = {
//   Name            Class                      Left Top  Width Height Text
    {"SendButton",   rb::Make<rb::PushButton>,  485, 460,  95,  20,   "Send"},
    {"CancelButton", rb::Make<rb::PushButton>,  378, 460,  95,  20,   "Cancel",
     {}, rb::Flags::None, nullptr, {rb::on::Action<&BugReporter::CancelButton_Action>}},
    {"StaticText4",  rb::Make<rb::Label>,        40, 102, 520,  20,   "Description:"},
    {"Reason",       rb::Make<rb::Label>,        40,  55, 520,  35,   "Reason..."},
    {"iDetails",     rb::Make<rb::TextArea>,     40, 134, 520, 300,   ""},
};
// clang-format on

}  // namespace

BugReporter::BugReporter() = default;

void BugReporter::Layout() {
    _SetProperties(kWindow);
}

void BugReporter::CreateControls() {
    AddControls(kControls);
    iDetails()->SetReadOnly(true);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), TopWidget());
    QObject::connect(escape, &QShortcut::activated, [this] { CancelButton()->Push(); });
}

void BugReporter::CancelButton_Action(rb::PushButton&) {
    Close();
}

void BugReporter::SetClassificationBugReport() {
    classifications_ = {QString(),
                        QStringLiteral("not set"),
                        QStringLiteral("Crash"),
                        QStringLiteral("Application froze"),
                        QStringLiteral("Data loss"),
                        QStringLiteral("Security Problem"),
                        QStringLiteral("Performance"),
                        QStringLiteral("User Interface"),
                        QStringLiteral("Usability"),
                        QStringLiteral("Bug"),
                        QStringLiteral("Important Bug")};
}

void BugReporter::SetClassificationFeatureRequest() {
    classifications_ = {QString(), QStringLiteral("Wish"), QStringLiteral("Feature request"),
                        QStringLiteral("Feature order (will cost money)")};
}

void BugReporter::DisableSteps() {}

QString BugReporter::GetExceptionName(const rb::RuntimeException& error) {
    return error.ClassName();
}

void BugReporter::SetDetails(const QString& context, const rb::RuntimeException* error,
                             const rb::FolderItemPtr& crashLog) {
    QStringList lines;
    auto add = [&lines](const QString& line) {
        rb::System::DebugLog(line);
        lines << line;
    };
    add(QStringLiteral("Context: ") + context);
    add(QString());
    if (error != nullptr) {
        add(QStringLiteral("Exception Type: ") + GetExceptionName(*error));
        add(QStringLiteral("Message: ") + error->Message);
        add(QStringLiteral("Error Number: ") + QString::number(error->ErrorNumber));
        add(QString());
        for (const QString& frame : error->Stack) add(frame);
        add(QString());
    }
    if (crashLog) {
        lines << QStringLiteral("Crashreport: ") + crashLog->Name();
        if (auto stream = crashLog->OpenAsTextFile()) {
            const QString text = QString::fromLatin1(stream->ReadAll());
            stream->Close();
            lines << text.split(QLatin1Char('\n'));
        }
        QFile::remove(crashLog->NativePath());
    }
    iDetails()->SetText(lines.join(QLatin1Char('\n')));
}

void BugReporter::CheckSending() {}
