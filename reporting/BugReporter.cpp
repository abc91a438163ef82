#include "reporting/BugReporter.h"

#include <QKeySequence>
#include <QShortcut>

#include "platform/base/System.h"

// A plain form until the full report window lands: reason, description caption, details and
// the two buttons, with Escape pressing Cancel.

namespace {

const rb::WindowProperties kWindow = [] {
    rb::WindowProperties p;
    p.width = 600;
    p.height = 500;
    p.title = QStringLiteral("BugReporter");
    p.frame = 1;
    p.visible = false;
    p.resizeable = true;
    return p;
}();

rb::ControlSpec Spec(int left, int top, int width, int height, const char* text) {
    rb::ControlSpec s;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.text = QString::fromUtf8(text);
    return s;
}

}  // namespace

BugReporter::BugReporter() = default;

void BugReporter::Layout() {
    _SetProperties(kWindow);
}

void BugReporter::CreateControls() {
    _AddControl(QStringLiteral("SendButton"), rb::Make<rb::PushButton>())
        ->_SetProperties(Spec(485, 460, 95, 20, "Send"));
    _AddControl(QStringLiteral("CancelButton"), rb::Make<rb::PushButton>())
        ->_SetProperties(Spec(378, 460, 95, 20, "Cancel"));
    _AddControl(QStringLiteral("StaticText4"), rb::Make<rb::Label>())
        ->_SetProperties(Spec(40, 102, 520, 20, "Description:"));
    _AddControl(QStringLiteral("Reason"), rb::Make<rb::Label>())
        ->_SetProperties(Spec(40, 55, 520, 35, "Reason..."));
    _AddControl(QStringLiteral("iDetails"), rb::Make<rb::TextArea>())
        ->_SetProperties(Spec(40, 134, 520, 300, ""));
    iDetails()->SetReadOnly(true);
    CancelButton()->OnAction = [this](rb::PushButton&) { Close(); };
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), TopWidget());
    QObject::connect(escape, &QShortcut::activated, [this] { CancelButton()->Push(); });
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
