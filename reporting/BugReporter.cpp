/*
 * Backs a bug-report window. When the window opens, the _Open handlers fill the fields from the
 * system and from the reporter's own properties. SetDetails gathers application, machine, memory,
 * network, exception and crash-log figures into the details area, and MakeReport turns the whole
 * form into one list of lines. CheckSending probes name resolution to decide whether the send
 * button uploads or saves. DoSend posts the report through the socket, whose handlers close the
 * window on an OK reply or fall back to DoSave on code 103. An auto-send timer presses the button
 * once unless the user switches tabs or edits the description or steps first.
 */
#include "reporting/BugReporter.h"

#include "platform/base/NameResolver.h"
#include "platform/base/SaveDialog.h"
#include "platform/base/Strings.h"
#include "platform/base/System.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/TextStreams.h"
#include "platform/net/Network.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reporting/BugReporterConfiguration.h"
#include "shell/Settings.h"

namespace {

// Every line ending made the platform's, then one piece per line.
QStringList Lines(const QString& text) {
    // MakeReport appends these pieces one by one, so a multi-line field becomes several report
    // lines.
    return rb::Split(rb::ReplaceLineEndings(text, rb::EndOfLine()), rb::EndOfLine());
}

// The application's long version; empty where no application object runs (a process that
// only shows a report).
QString LongVersion() {
    // The pointer is checked for null here, unlike in SetDetails, which takes the application
    // object through rb::Deref with no check.
    const rb::Application* app = rb::GetAppObject();
    return app != nullptr ? app->LongVersion() : QString();
}

// How long the connectivity probe waits for all its answers together.
constexpr int kProbeBoundMs = 5000;

}  // namespace

// The upload address is read from settings once, at construction; DoSend posts to this copy.
BugReporter::BugReporter() : uploadAddress_(settings::ReportUploadURL()) {}

BugReporter::~BugReporter() = default;

// Passes the key, the English text and the requested language to the runtime's lookup.
QString BugReporter::kComputer(const QString& language) {
    return rb::System::_GetLocalizedString(QStringLiteral("BugReporter.kComputer"),
                                           QStringLiteral("Your Computer:"), language);
}

// ---- the form ----

void BugReporter::iDescription_Open(rb::TextArea&) {}

void BugReporter::iSteps_Open(rb::TextArea&) {}

// Name, computer and product come from the machine and the application. Company and email come
// from the reporter's properties, which also decide whether the user may change them.
void BugReporter::iName_Open(rb::TextField& field) {
    field.SetText(rb::CurrentSystemInfo().UserName());
}

void BugReporter::iCompany_Open(rb::TextField& field) {
    field.SetText(CompanyName);
    field.SetReadOnly(CompanyNameReadOnly);
}

void BugReporter::iEmail_Open(rb::TextField& field) {
    field.SetText(EmailAddress);
    field.SetReadOnly(EmailAddressReadonly);
    // The system's address is tried only when the field is still empty, so a value set in
    // EmailAddress always takes precedence.
    if (field.Text().isEmpty()) {
        // No card or no address: the field keeps what it has, and nobody is told.
        if (const std::optional<QString> address = rb::CurrentSystemInfo().UserEmailAddress())
            field.SetText(*address);
    }
}

void BugReporter::iComputer_Open(rb::TextField& field) {
    field.SetText(rb::CurrentSystemInfo().ComputerName());
}

void BugReporter::iProduct_Open(rb::TextField& field) {
    field.SetText(LongVersion());
}

void BugReporter::iComment_Open(rb::TextField& field) {
    field.SetText(LongVersion());
}

void BugReporter::SetClassificationBugReport() {
    // Rows are appended after any the menu already holds. Index 0 is selected, which is the empty
    // row when the menu started empty.
    rb::PopupMenu* menu = iClassification();
    for (const char* row :
         {"", "not set", "Crash", "Application froze", "Data loss", "Security Problem",
          "Performance", "User Interface", "Usability", "Bug", "Important Bug"})
        menu->AddRow(QString::fromLatin1(row));
    menu->SetListIndex(0);
}

void BugReporter::SetClassificationFeatureRequest() {
    rb::PopupMenu* menu = iClassification();
    for (const char* row : {"", "Wish", "Feature request", "Feature order (will cost money)"})
        menu->AddRow(QString::fromLatin1(row));
}

void BugReporter::DisableSteps() {
    StepLabel()->SetVisible(false);
    iSteps()->SetVisible(false);
    // The hidden field still gets text, so the report's Steps section reads n/a instead of being
    // empty.
    iSteps()->SetText(QStringLiteral("n/a"));
    iDescription()->SetHeight(269);
}

void BugReporter::CancelButton_Action(rb::PushButton&) {
    Close();
}

// ---- sending and saving ----

void BugReporter::Event_Open() {
    // Single mode with a period of 60000 lets AutoSendTimer_Action fire once. Tab_Change and the
    // two text-change handlers turn it off.
    AutoSendTimer()->SetPeriod(60000);
    AutoSendTimer()->SetMode(rb::Timer::ModeSingle);
}

void BugReporter::CheckSending() {
    // All configured probe hosts are resolved under one shared bound of kProbeBoundMs. An empty
    // entry counts as an unanswered host.
    const QStringList answers = rb::Network::LookupIPAddresses(
        rb::CurrentNameResolver(), settings::ProbeHosts(), kProbeBoundMs);
    int count = 0;
    for (const QString& answer : answers)
        if (!answer.isEmpty()) ++count;
    // At least three hosts must resolve for the reporter to count as online. Example: five probe
    // hosts with two answers give count 2, so the caption reads Save... and HaveInternet keeps
    // whatever value it had.
    if (count >= 3) {
        HaveInternet = true;
        SendButton()->SetCaption(QStringLiteral("Send"));
    } else {
        SendButton()->SetCaption(QStringLiteral("Save..."));
    }
}

void BugReporter::SendButton_Action(rb::PushButton&) {
    // Uses the same test as Timer1_Action, so a click does what the caption last set by the timer
    // says.
    if (rb::Keyboard::AsyncAltKey() || !HaveInternet)
        DoSave();
    else
        DoSend();
}

void BugReporter::Timer1_Action(rb::Timer&) {
    // Offline, the button saves: it says so whether or not Option is held.
    if (rb::Keyboard::AsyncAltKey() || !HaveInternet)
        SendButton()->SetCaption(QStringLiteral("Save..."));
    else
        SendButton()->SetCaption(QStringLiteral("Send"));
}

void BugReporter::AutoSendTimer_Action(rb::Timer&) {
    // A dialog of this window is up: the user is already saving or reading a message, and a
    // second save dialog (or an upload that closes the window under it) must not follow.
    if (HasOpenDialog()) return;
    // A disabled button is left alone, so the timer never sends when a click by the user could
    // not.
    if (SendButton()->Enabled()) SendButton()->Push();
}

void BugReporter::Tab_Change(rb::TabPanel&) {
    // Switching tabs, like editing the description or the steps, means the user is still working,
    // so the pending automatic send is dropped.
    AutoSendTimer()->SetMode(rb::Timer::ModeOff);
}

void BugReporter::iDescription_TextChange(rb::TextArea&) {
    AutoSendTimer()->SetMode(rb::Timer::ModeOff);
}

void BugReporter::iSteps_TextChange(rb::TextArea&) {
    AutoSendTimer()->SetMode(rb::Timer::ModeOff);
}

void BugReporter::DoSend() {
    // The report is joined with the platform's line ending and sent as a single form field named
    // text.
    const QString text = rb::Join(MakeReport(), rb::EndOfLine());
    rb::FormData form;
    form.append({QStringLiteral("text"), text});
    sock()->SetPostContent(QByteArray(), QString());
    sock()->SetFormData(form);
    // The outcome arrives in sock_PageReceived or sock_Error; the window stays open until then.
    sock()->Post(uploadAddress_);
}

void BugReporter::sock_Connected(rb::HTTPSocket&) {
    Status()->SetText(QStringLiteral("Connected"));
}

void BugReporter::sock_Error(rb::HTTPSocket&, int code) {
    // Code 102 is ignored: no status text and no state change.
    if (code == 102) return;
    // Code 103 marks the reporter offline, so the button saves from now on. The user is told, and
    // the save dialog follows at once.
    if (code == 103) {
        HaveInternet = false;
        rb::MsgBox(
            QStringLiteral("There is a problem with the internet connection. You can now save the "
                           "report and send it manually by email."));
        DoSave();
        return;
    }
    // Any other code is only shown in the status line; the window stays open and the button keeps
    // its action.
    Status()->SetText(QStringLiteral("Error: ") + rb::Str(code));
}

void BugReporter::sock_PageReceived(rb::HTTPSocket&, const QString&, int httpStatusCode,
                                    const rb::InternetHeaders&, const QByteArray& content) {
    Status()->SetText(QStringLiteral("Page Received: ") + rb::Str(httpStatusCode));
    // Only the first two bytes of the body are compared, ignoring case. A body starting with OK,
    // ok or OKAY closes the window; any other reply, whatever its HTTP status, leaves the window
    // open with the status shown.
    if (QString::fromUtf8(content.left(2)).compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
        Close();
}

void BugReporter::DoSave() {
    // Closed while a message was up (the connection message): nothing is left to save.
    if (Closed()) return;
    // Report.txt is the suggested name. An empty item ends the save with no message.
    rb::FolderItemPtr file = rb::CurrentSaveDialog().GetSaveFolderItem(
        QStringLiteral("text"), QStringLiteral("Report.txt"));
    // Closed is checked again because the window may have closed while the save dialog was up.
    if (!file || Closed()) return;
    // A file that could not be written in full (a full disk, a vanished folder) is no saved
    // report: the user is told and keeps the window with everything typed, to save elsewhere
    // or send. The stream has then left the path as it was, so no part of a report passes for
    // the report.
    try {
        std::unique_ptr<rb::TextOutputStream> stream = file->CreateTextFile();
        // A stream that cannot be created takes the same path as a failed write.
        if (!stream) throw rb::IOException();
        // The report is rebuilt from the fields as they are now, so the file holds what the window
        // shows at this moment.
        for (const QString& line : MakeReport()) stream->WriteLine(line);
        stream->Close();
    } catch (const rb::IOException&) {
        rb::MsgBox(QStringLiteral("Failed to create text file."));
        return;
    }
    // Each % in the message is replaced with the support address from settings.
    rb::MsgBox(
        rb::ReplaceAll(QStringLiteral("The file was saved. Please email it to %. Thank you."),
                       QStringLiteral("%"), settings::SupportEmail()));
    Close();
}

// ---- the report text ----

QStringList BugReporter::MakeReport() {
    // The header lines come first, in a fixed order, each label followed by the field's text. Each
    // of the four free-text areas then adds a heading, its text split by Lines, and a blank line.
    QStringList lines;
    lines << QStringLiteral("Reason: ") + Reason()->Text();
    lines << QStringLiteral("Name: ") + iName()->Text();
    lines << QStringLiteral("Company: ") + iCompany()->Text();
    lines << QStringLiteral("Email: ") + iEmail()->Text();
    lines << QStringLiteral("Computer: ") + iComputer()->Text();
    lines << QStringLiteral("Product: ") + iProduct()->Text();
    lines << QStringLiteral("Classification: ") + iClassification()->Text();
    lines << QString();
    lines << QStringLiteral("Description:");
    lines << Lines(iDescription()->Text());
    lines << QString();
    lines << QStringLiteral("Steps:");
    lines << Lines(iSteps()->Text());
    lines << QString();
    lines << QStringLiteral("Comment:");
    lines << Lines(iComment()->Text());
    lines << QString();
    lines << QStringLiteral("Details:");
    lines << Lines(iDetails()->Text());
    lines << QString();
    // Texts are Unicode throughout; the file and the form encode them as UTF-8.
    return lines;
}

void BugReporter::SetDetails(const QString& context, const rb::RuntimeException* exception,
                             const rb::FolderItemPtr& crashLog) {
    // Most lines go through add, which also writes each one to the debug log through log; the
    // crash log's lines are appended directly.
    QStringList lines;
    const auto add = [&](const QString& line) { lines << log(line); };
    // Unlike LongVersion, there is no null check; the application object is taken through
    // rb::Deref.
    rb::Application& app = rb::Deref(rb::GetAppObject());

    add(QStringLiteral("Current date: ") + DateString(rb::Now()));
    add(QString());
    if (const rb::FolderItemPtr exe = app.ExecutableFile()) {
        add(QStringLiteral("Executable Name: ") + exe->Name());
        add(QStringLiteral("Executable Path: ") + exe->AbsolutePath());
        add(QStringLiteral("Executable Size: ") +
            rb::Format(static_cast<double>(exe->Length()), QStringLiteral("0")));
        // A date the system cannot give comes back as an empty optional and is written as n/a by
        // DateString.
        const rb::FileDates dates = rb::CurrentSystemInfo().DatesOfFile(exe->NativePath());
        const auto date = [](const std::optional<QDateTime>& when) {
            return when ? std::optional<rb::Date>(rb::Date(*when)) : std::nullopt;
        };
        add(QStringLiteral("Executable Modification Date: ") + DateString(date(dates.modified)));
        add(QStringLiteral("Executable Creation Date: ") + DateString(date(dates.created)));
        add(QString());
    }
    // Example: major 2, minor 1, bug 0 and non-release 5 give Version: 2.1.0.5.
    add(QStringLiteral("Version: ") + rb::Str(app.MajorVersion()) + QLatin1Char('.') +
        rb::Str(app.MinorVersion()) + QLatin1Char('.') + rb::Str(app.BugVersion()) +
        QLatin1Char('.') + rb::Str(app.NonReleaseVersion()));
    add(QStringLiteral("Long Version: ") + app.LongVersion());
    add(QStringLiteral("Short Version: ") + app.ShortVersion());
    add(QStringLiteral("Package Info: ") + app.PackageInfo());
    add(QString());

    rb::SystemInfo& machine = rb::CurrentSystemInfo();
    const double memoryUsed = static_cast<double>(machine.MemoryUsed());
    add(QStringLiteral("User name: ") + machine.UserName());
    add(QStringLiteral("Computer name: ") + machine.ComputerName());
    add(QStringLiteral("OS Name: ") + machine.OSName());
    add(QStringLiteral("OS Version: ") + machine.OSVersionString());
    add(QStringLiteral("ProcessorCount: ") + rb::Str(machine.ProcessorCount()));
    add(QStringLiteral("CommandLine: ") + machine.CommandLine());
    add(QStringLiteral("PhysicalRAM: ") + FormatMemory(machine.PhysicalRamBytes()));
    add(QStringLiteral("Runtime.MemoryUsed: ") + FormatMemory(memoryUsed));
    add(QStringLiteral("Runtime.ObjectCount: ") + rb::Str(machine.ObjectCount()));

    // Figures that cannot be read fail the details as a missing object would.
    const std::optional<rb::TaskInfo> task = machine.Task();
    const std::optional<rb::VMStatistics> vm = machine.MemoryStatistics();
    // If either set of figures is missing, the exception leaves iDetails unchanged, because its
    // text is set only at the end. The lines added so far have already gone to the debug log.
    if (!task || !vm) throw rb::NilObjectException();
    const double pageSize = static_cast<double>(vm->pageSize);
    add(QStringLiteral("Application Resident Size: ") + FormatMemory(task->residentBytes));
    add(QStringLiteral("Application Virtual Size: ") + FormatMemory(task->virtualBytes));
    add(QStringLiteral("Application Integral Max Resident Size: ") +
        FormatMemory(task->maxResidentBytes));
    add(QStringLiteral("Application Page Ins: ") + rb::Str(task->pageIns));
    // Page counts times the page size give bytes. Example: 4096-byte pages and 262144 free pages
    // give 1073741824 bytes, shown by FormatMemory as 1024 MB.
    add(QStringLiteral("Computer Free Memory: ") + FormatMemory(pageSize * vm->freePages));
    add(QStringLiteral("Computer Inactive Memory: ") + FormatMemory(pageSize * vm->inactivePages));
    add(QStringLiteral("Computer Active Memory: ") + FormatMemory(pageSize * vm->activePages));
    add(QStringLiteral("Computer Wired Memory: ") + FormatMemory(pageSize * vm->wiredPages));
    // Total free counts inactive pages as free; total used is active plus wired.
    add(QStringLiteral("Computer Total Free Memory: ") +
        FormatMemory(pageSize * static_cast<double>(vm->inactivePages + vm->freePages)));
    add(QStringLiteral("Computer Total Used Memory: ") +
        FormatMemory(pageSize * static_cast<double>(vm->activePages + vm->wiredPages)));
    add(QString());

    const QList<rb::NetworkInterfaceInfo> interfaces = machine.NetworkInterfaces();
    // The count line comes first, followed by three lines for each interface.
    add(QStringLiteral("Network Inteface count: ") + rb::Str(interfaces.size()));
    for (const rb::NetworkInterfaceInfo& nic : interfaces) {
        add(QStringLiteral("IPAddress: ") + nic.ipAddress);
        add(QStringLiteral("MACAddress: ") + nic.macAddress);
        add(QStringLiteral("SubnetMask: ") + nic.subnetMask);
    }
    add(QString());
    add(QStringLiteral("Context: ") + context);
    add(QString());

    if (exception != nullptr) {
        add(QStringLiteral("Exception Type: ") + GetExceptionName(*exception));
        add(QStringLiteral("Message: ") + exception->Message);
        add(QStringLiteral("Error Number: ") + rb::Str(exception->ErrorNumber));
        add(QString());
        for (const QString& frame : exception->Stack) add(frame);
        add(QString());
    }

    if (crashLog) {
        // The crash log's lines go into the report but not into the system log.
        lines << QStringLiteral("Crashreport: ") + crashLog->Name();
        if (std::unique_ptr<rb::TextInputStream> in = crashLog->OpenAsTextFile()) {
            while (!in->EndOfFile()) lines << in->ReadLine();
            in->Close();
        }
        // The crash log file is deleted after its lines are copied, and also when it could not be
        // opened.
        crashLog->Delete();
    }

    // The application's state and the caller's custom data are each added, followed by a blank
    // line, only when they are non-empty.
    const QString state = BugReporterConfiguration::QueryApplicationState();
    if (!state.isEmpty()) {
        add(state);
        add(QString());
    }
    if (!CustomData.isEmpty()) {
        add(CustomData);
        add(QString());
    }

    // The lines are joined with the platform's line ending, which Lines splits again when
    // MakeReport copies the details into the report.
    iDetails()->SetText(rb::Join(lines, rb::EndOfLine()));
}

QString BugReporter::FormatMemory(double bytes) {
    // Each unit is kept up to 1500 before moving to the next. Example: 1400 bytes gives 1400
    // Bytes; 2048 bytes gives 2 KB; 3145728 bytes is 3072 KB, above 1500, so it gives 3 MB.
    if (bytes < 1500) return rb::Format(bytes, QStringLiteral("-0")) + QStringLiteral(" Bytes");
    const double kb = bytes / 1024;
    if (kb < 1500) return rb::Format(kb, QStringLiteral("-0")) + QStringLiteral(" KB");
    return rb::Format(kb / 1024, QStringLiteral("-0")) + QStringLiteral(" MB");
}

QString BugReporter::DateString(const std::optional<rb::Date>& date) {
    if (!date) return QStringLiteral("n/a");
    return date->SQLDateTime();
}

QString BugReporter::GetExceptionName(const rb::RuntimeException& error) {
    return GetObjectClassName(&error);
}

QString BugReporter::log(const QString& text) {
    // Returns its argument unchanged, so add can log a line and collect it in one expression.
    rb::System::DebugLog(text);
    return text;
}
