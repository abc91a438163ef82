// The shared operations of BugReporter through which the program starts a report.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/base/System.h"
#include "platform/os/CrashKitMBS.h"
#include "platform/ui/MessageDialog.h"
#include "reporting/BugReporter.h"
#include "reporting/CrashHandlers.h"
#include "reporting/CrashLauncher.h"
#include "reporting/MemoryReserve.h"

namespace {

// One mebibyte (1024 × 1024 bytes), taken by init and released by the report paths and the crash
// handlers before they report.
constexpr size_t kReserveBytes = 1048576;

// Reason prefix for UnhandledException, which appends the name from GetExceptionName.
const QString kUnhandledReason = QStringLiteral(
    "This application has produced an error. Please fill this form so we can locate the bug and "
    "fix it:  ");
// Reason prefix for both ShowExceptionReporter overloads, followed by the caller's reason text.
const QString kExceptionReason = QStringLiteral(
    "This application has produced an error. Please fill this form so we can locate the bug and "
    "fix it: ");

// The handler objects live for the whole run once made.
MySignalHandlerMBS* MySignalHandler = nullptr;
MyGlobalExceptionHandlerMBS* MyGlobalExceptionHandler = nullptr;

}  // namespace

// If Build throws, the half-built window goes to deleteLater and the exception continues to the
// caller; otherwise the caller gets the built, still hidden window.
BugReporter* BugReporter::NewWindow() {
    auto* window = new BugReporter();
    try {
        window->Build();
    } catch (...) {
        window->deleteLater();
        throw;
    }
    return window;
}

void BugReporter::init() {
    BugReporterReserve().Take(kReserveBytes);
    // What the crash paths need is taken now, while the program is healthy.
    if (rb::ProcessHandlersEnabled()) crashreporter::Prepare();
    // Only the first call makes each handler object; every call, repeated or not, asks the signal
    // handler to take each listed signal number again.
    if (MySignalHandler == nullptr) MySignalHandler = new MySignalHandlerMBS();
    for (int n : {4, 5, 6, 8, 9, 10, 11, 15, 14}) MySignalHandler->SetEventHandler(n);
    if (MyGlobalExceptionHandler == nullptr)
        MyGlobalExceptionHandler = new MyGlobalExceptionHandlerMBS();
}

// The reserve is released before the window is built, the name and message go to the debug log,
// and the quit-or-continue question comes only after the modal report closes.
bool BugReporter::UnhandledException(const rb::RuntimeException& error, const QString& context) {
    BugReporterReserve().Release();
    const QString name = GetExceptionName(error);
    rb::System::DebugLog(name);
    rb::System::DebugLog(error.Message);

    BugReporter* window = NewWindow();
    window->SetClassificationBugReport();
    window->Reason()->SetText(kUnhandledReason + name);
    window->SetDetails(context, &error, nullptr);
    window->CheckSending();
    window->ShowModal();

    rb::MessageDialog dialog;
    dialog.Icon = 1;
    dialog.ActionButton.Caption = QStringLiteral("Quit");
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton.Visible = true;
    dialog.AlternateActionButton.Caption = QStringLiteral("Continue");
    dialog.Message = QStringLiteral(
        "The application had an error. Do you want to quit or do you want to continue?");
    dialog.Explanation = QStringLiteral(
        "If you continue the application may not work correctly as the current state may be "
        "undefined.");
    // Quit is the action button; Continue, or any other outcome of the dialog, makes the function
    // return true.
    if (dialog.ShowModal() == &dialog.ActionButton) {
        // Flushes every open C output stream so text buffered before the exit is not lost.
        std::fflush(nullptr);
        rb::ExitMBS(1);
    }
    return true;
}

void BugReporter::ShowExceptionReporter(const QString& reason, const QString& context) {
    BugReporter* window = NewWindow();
    BugReporterReserve().Release();
    // The exception's stack is the one of this point.
    std::unique_ptr<rb::NilObjectException> caught;
    try {
        throw rb::NilObjectException();
    } catch (const rb::NilObjectException& e) {
        caught = std::make_unique<rb::NilObjectException>(e);
    }
    window->SetClassificationBugReport();
    window->Reason()->SetText(kExceptionReason + reason);
    window->SetDetails(context, caught.get(), nullptr);
    window->CheckSending();
    window->ShowModal();
}

void BugReporter::ShowExceptionReporter(const QString& reason, const QString& context,
                                        const QStringList& stack) {
    BugReporter* window = NewWindow();
    BugReporterReserve().Release();
    // This exception is never thrown; its Stack is replaced by the one captured elsewhere.
    rb::NilObjectException caught;
    caught.Stack = stack;
    window->SetClassificationBugReport();
    window->Reason()->SetText(kExceptionReason + reason);
    window->SetDetails(context, &caught, nullptr);
    window->CheckSending();
    window->ShowModal();
}

// Looks in the CrashReporter child of the logs folder and returns quietly when the logs folder is
// missing or the child is missing or not a directory.
void BugReporter::CheckForCrashes(const QString& context) {
    const rb::FolderItemPtr logs = rb::LogsFolderMBS(0);
    if (!logs) return;
    const rb::FolderItemPtr folder = logs->Child(QStringLiteral("CrashReporter"));
    if (!folder || !folder->Directory()) return;
    const QString appName = rb::ApplicationNameMBS();

    std::vector<std::pair<QString, rb::FolderItemPtr>> kept;
    const int count = folder->Count();
    // Items are numbered from 1 to Count inclusive; hidden items and folders are skipped.
    for (int i = 1; i <= count; ++i) {
        rb::FolderItemPtr item = folder->TrueItem(i);
        if (!item || !item->Visible() || item->Directory()) continue;
        // A file is kept when its name starts with the application name, ignoring case: with
        // application name "Foo", "foo-crash.log" is kept, while a file named "Fo" is not.
        if (item->Name().left(appName.size()).compare(appName, Qt::CaseInsensitive) != 0) continue;
        kept.emplace_back(item->Name(), item);
    }
    if (kept.empty()) return;
    // The log reported is the one whose name sorts last ignoring case; stable_sort keeps scan
    // order among names equal but for case, so the later-scanned one of those wins.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });

    BugReporter* window = NewWindow();
    window->SetClassificationBugReport();
    window->Reason()->SetText(QStringLiteral(
        "This application crashed recently. You can send a bug report to us so we can "
        "fix it:"));
    // SetDetails deletes the log after reading it, so a crash log is offered only once.
    window->SetDetails(context, nullptr, kept.back().second);
    window->CheckSending();
    window->ShowModal();
}

void BugReporter::showBugReport(const QString& context) {
    // Here SetDetails comes before the Reason text and the classification.
    BugReporter* window = NewWindow();
    window->SetDetails(context, nullptr, nullptr);
    window->Reason()->SetText(QStringLiteral("Please enter your bug report in this form:"));
    window->SetClassificationBugReport();
    window->CheckSending();
    window->ShowModal();
}

void BugReporter::showFeatureRequest(const QString& context) {
    BugReporter* window = NewWindow();
    // The Description label is relabelled for a request, and the steps field is turned off by
    // DisableSteps after the classification is set.
    window->StaticText4()->SetText(QStringLiteral("Your feature request:"));
    window->Reason()->SetText(QStringLiteral("Please enter your feature request here:"));
    window->SetDetails(context, nullptr, nullptr);
    window->SetClassificationFeatureRequest();
    window->DisableSteps();
    window->CheckSending();
    window->ShowModal();
}

void BugReporter::SetCompanyName(const QString& name, bool readOnly) {
    // Presets live in static fields shared by every report window of the process; a later call
    // overwrites the earlier value.
    CompanyName = name;
    CompanyNameReadOnly = readOnly;
}

void BugReporter::SetEmailAddress(const QString& address, bool readOnly) {
    EmailAddress = address;
    EmailAddressReadonly = readOnly;
}

void BugReporter::SetCustomData(const QString& text) {
    CustomData = text;
}
