// The report's lines as MakeReport returns them, the details block on a fake machine, and the
// small formatters.
#include "reporting/ReportFixture.h"

namespace {

using A = BugReporterAccess;

// ---- the report lines ----

struct Form {
    // Label for the case; every other field feeds one form control or the expectation.
    const char* name;
    // Picks which classification mode the test switches to, and whether the steps area is filled
    // or disabled.
    bool featureRequest;
    const char *reason, *user, *company, *email, *computer, *product;
    int classification;  // row to select; -1 leaves the filler's selection
    const char *description, *steps, *comment, *details;
    // The exact list MakeReport must return. Each multi-line field is split on CR, LF and CRLF
    // alike, and its section ends with a blank entry; single-line fields such as Reason keep an
    // embedded CR whole, as the EveryLineEnding case shows.
    QStringList expected;
};

// Lets each case spell its lines as a braced list of literals and yields the QStringList that
// EXPECT_EQ compares.
QStringList Expected(std::initializer_list<const char*> lines) {
    return Us(lines);
}

// One test body, run once per Form value in the instantiation below.
class ReportLinesTest : public ReportTest, public ::testing::WithParamInterface<Form> {};

// Fills every control from the Form, then compares the whole report at once, so any missing, extra
// or reordered line fails the case.
TEST_P(ReportLinesTest, MakeReportGivesTheExactLines) {
    const Form& f = GetParam();
    BugReporter* w = NewWindow();
    // Reason is a label, not an input field, so the test writes its text directly.
    Get<rb::Label>(*w, "Reason")->SetText(U(f.reason));
    // In feature-request mode the steps area is disabled and never written; the report then shows
    // "n/a" under "Steps:", whatever the Form holds.
    if (f.featureRequest) {
        A::SetClassificationFeatureRequest(*w);
        A::DisableSteps(*w);
    } else {
        A::SetClassificationBugReport(*w);
        Get<rb::TextArea>(*w, "iSteps")->SetText(U(f.steps));
    }
    // Rows read back differently per mode: row 2 gives "Crash" and row 10 "Important Bug" for a
    // bug report, while row 3 gives "Feature order (will cost money)" for a feature request. With
    // -1 the line is "Classification: " with nothing after it.
    if (f.classification >= 0)
        Get<rb::PopupMenu>(*w, "iClassification")->SetListIndex(f.classification);
    Get<rb::TextField>(*w, "iName")->SetText(U(f.user));
    Get<rb::TextField>(*w, "iCompany")->SetText(U(f.company));
    Get<rb::TextField>(*w, "iEmail")->SetText(U(f.email));
    Get<rb::TextField>(*w, "iComputer")->SetText(U(f.computer));
    Get<rb::TextField>(*w, "iProduct")->SetText(U(f.product));
    Get<rb::TextArea>(*w, "iDescription")->SetText(U(f.description));
    Get<rb::TextField>(*w, "iComment")->SetText(U(f.comment));
    Get<rb::TextArea>(*w, "iDetails")->SetText(U(f.details));
    EXPECT_EQ(A::MakeReport(*w), f.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, ReportLinesTest, ::testing::Values(
    Form{"BugReport", false,
         "Please enter your bug report in this form:", "Jane", "Acme", "jane@example.org", "Jane's Mac",
         "Kelvaro 1.0.0", 2, "It crashed.", "1. Open\n2. Click", "Kelvaro 1.0.0", "Current date: x\n\nContext: ",
         Expected({"Reason: Please enter your bug report in this form:", "Name: Jane", "Company: Acme",
                   "Email: jane@example.org", "Computer: Jane's Mac", "Product: Kelvaro 1.0.0",
                   "Classification: Crash", "", "Description:", "It crashed.", "", "Steps:", "1. Open",
                   "2. Click", "", "Comment:", "Kelvaro 1.0.0", "", "Details:", "Current date: x", "",
                   "Context: ", ""})},
    Form{"FeatureRequest", true,
         "Please enter your feature request here:", "Jane", "", "", "", "", -1, "Dark mode", "", "", "",
         Expected({"Reason: Please enter your feature request here:", "Name: Jane", "Company: ", "Email: ",
                   "Computer: ", "Product: ", "Classification: ", "", "Description:", "Dark mode", "",
                   "Steps:", "n/a", "", "Comment:", "", "", "Details:", "", ""})},
    Form{"FeatureRequestWithClassification", true, "", "", "", "", "", "", 3, "", "", "", "",
         Expected({"Reason: ", "Name: ", "Company: ", "Email: ", "Computer: ", "Product: ",
                   "Classification: Feature order (will cost money)", "", "Description:", "", "", "Steps:",
                   "n/a", "", "Comment:", "", "", "Details:", "", ""})},
    Form{"EmptyFields", false, "", "", "", "", "", "", -1, "", "", "", "",
         Expected({"Reason: ", "Name: ", "Company: ", "Email: ", "Computer: ", "Product: ",
                   "Classification: ", "", "Description:", "", "", "Steps:", "", "", "Comment:", "", "",
                   "Details:", "", ""})},
    Form{"EveryLineEnding", false, "two\rlines stay whole", "", "", "", "", "", 10,
         "cr\rlf\ncrlf\r\nend", "a\r\n\r\nb", "", "d1\rd2",
         Expected({"Reason: two\rlines stay whole", "Name: ", "Company: ", "Email: ", "Computer: ",
                   "Product: ", "Classification: Important Bug", "", "Description:", "cr", "lf", "crlf",
                   "end", "", "Steps:", "a", "", "b", "", "Comment:", "", "", "Details:", "d1", "d2", ""})},
    Form{"NonAscii", false, "Grüße", "Jürgen Müller", "Café Ølund", "jü@example.org", "Jürgens Mac",
         "Kelvaro 1.0.0, © 2026", 1, "Fenster schließt sich – 日本語 ✓", "", "½", "",
         Expected({"Reason: Grüße", "Name: Jürgen Müller", "Company: Café Ølund", "Email: jü@example.org",
                   "Computer: Jürgens Mac", "Product: Kelvaro 1.0.0, © 2026", "Classification: not set", "",
                   "Description:", "Fenster schließt sich – 日本語 ✓", "", "Steps:", "", "", "Comment:", "½", "",
                   "Details:", "", ""})}),
    ByName());
// clang-format on

// ---- the details block ----

class DetailsTest : public ReportTest {
  protected:
    // The block for the fake machine, from "User name" to the blank after the interfaces.
    static QStringList Machine(const QStringList& interfaces) {
        // The figures add up: total free is free plus inactive (391 + 781 = 1172), and total used
        // is active plus wired (1172 + 195 = 1367).
        QStringList lines = Expected({
            "User name: Jane Appleseed",
            "Computer name: Jane's MacBook Pro",
            "OS Name: Mac OS X",
            "OS Version: 10.8.5",
            "ProcessorCount: 4",
            "CommandLine: /Applications/Kelvaro.app/Contents/MacOS/Kelvaro",
            "PhysicalRAM: 4096 MB",
            "Runtime.MemoryUsed: 3 MB",
            "Runtime.ObjectCount: 42",
            "Application Resident Size: 50 MB",
            "Application Virtual Size: 2560 MB",
            "Application Integral Max Resident Size: 60 MB",
            "Application Page Ins: 1234",
            "Computer Free Memory: 391 MB",
            "Computer Inactive Memory: 781 MB",
            "Computer Active Memory: 1172 MB",
            "Computer Wired Memory: 195 MB",
            "Computer Total Free Memory: 1172 MB",
            "Computer Total Used Memory: 1367 MB",
            "",
        });
        // The interface lines are followed by one blank entry that closes the machine section.
        lines << interfaces << QString();
        return lines;
    }
    // Only the creation date varies between tests, because SetUp records just a modification date
    // for the executable.
    QStringList Program(const char* created) const {
        return QStringList{
            QStringLiteral("Current date: 2013-10-22 14:05:09"),
            QString(),
            QStringLiteral("Executable Name: Kelvaro"),
            QStringLiteral("Executable Path: ") + exePath,
            QStringLiteral("Executable Size: 1234"),
            QStringLiteral("Executable Modification Date: 2013-10-20 08:30:00"),
            QStringLiteral("Executable Creation Date: ") + QString::fromLatin1(created),
            QString(),
            QStringLiteral("Version: 1.0.0.7"),
            QStringLiteral("Long Version: Kelvaro 1.0.0, © 2026 Brisanthe"),
            QStringLiteral("Short Version: 1.0.0"),
            QStringLiteral("Package Info: APPL????"),
            QString()};
    }
    // Leaves the created date unset, which makes the block print "Executable Creation Date: n/a"
    // unless a test fills it in.
    void SetUp() override {
        ReportTest::SetUp();
        rb::FileDates dates;
        dates.modified = QDateTime(QDate(2013, 10, 20), QTime(8, 30));
        fakes.systemInfo.fileDates[exePath] = dates;
    }
    // Splits on LF only, so each expected entry is one line of the text area.
    QStringList Details(BugReporter& w) {
        return Get<rb::TextArea>(w, "iDetails")->Text().split(QLatin1Char('\n'));
    }
};

// The block for the two default interfaces of the fake machine; each interface gives three lines
// after the count.
const QStringList kTwoInterfaces =
    Expected({"Network Inteface count: 2", "IPAddress: 127.0.0.1", "MACAddress: 00:00:00:00:00:00",
              "SubnetMask: 255.0.0.0", "IPAddress: 192.168.1.20", "MACAddress: 00:1a:2b:3c:4d:5e",
              "SubnetMask: 255.255.255.0"});
// Every block in these tests ends with this fixed line and a blank entry.
const QStringList kAppState = Expected({"Just a test for the application state", ""});

// With no exception and no crash file, the block is program, machine, context and app state, and
// the log receives the same lines, blanks included, in the same order.
TEST_F(DetailsTest, OnRequestTheBlockHasNoExceptionGroupAndEveryLineIsLoggedInOrder) {
    BugReporter* w = NewWindow();
    // Drops lines logged while the window was built, so only this SetDetails call is compared.
    fakes.log.lines.clear();
    A::SetDetails(*w, QString(), nullptr, nullptr);
    const QStringList expected =
        Program("n/a") + Machine(kTwoInterfaces) + Expected({"Context: ", ""}) + kAppState;
    EXPECT_EQ(Details(*w), expected);
    EXPECT_EQ(fakes.log.lines, expected);
    // The report carries the block line by line.
    const QStringList report = A::MakeReport(*w);
    // Everything after "Details:" is the block plus one more blank entry that ends the section.
    EXPECT_EQ(report.mid(report.indexOf(QStringLiteral("Details:")) + 1),
              expected + QStringList{QString()});
}

TEST_F(DetailsTest, AnExceptionBringsItsTypeMessageNumberAndStack) {
    // A set creation date replaces "n/a" with its SQL-style text.
    fakes.systemInfo.fileDates[exePath].created = QDateTime(QDate(2013, 9, 1), QTime(7, 0, 5));
    // With no interfaces, only the count line remains, followed by the section's blank entry.
    fakes.systemInfo.interfaces.clear();
    BugReporter* w = NewWindow();
    rb::NilObjectException error(QStringLiteral("two\nlines"), 7);
    error.Stack = {QStringLiteral("MainWindow.TestCPU"), QStringLiteral("App.Open")};
    fakes.log.lines.clear();
    // The exception section runs type, message (split into lines), number, a blank, one line per
    // stack frame, and a closing blank.
    A::SetDetails(*w, QStringLiteral("ctx"), &error, nullptr);
    const QStringList expected =
        Program("2013-09-01 07:00:05") + Machine(Expected({"Network Inteface count: 0"})) +
        Expected({"Context: ctx", "", "Exception Type: NilObjectException", "Message: two", "lines",
                  "Error Number: 7", "", "MainWindow.TestCPU", "App.Open", ""}) +
        kAppState;
    EXPECT_EQ(Details(*w), expected);
    // The message is one entry of the log but two lines of the report.
    EXPECT_TRUE(fakes.log.lines.contains(QStringLiteral("Message: two\\nlines")));
    EXPECT_EQ(fakes.log.lines.size(), expected.size() - 1);
}

// A default RuntimeException gives an empty message and number 0.
TEST_F(DetailsTest, AnExceptionWithoutStackAndCustomDataAtTheEnd) {
    BugReporter* w = NewWindow();
    // Custom data goes after the app-state lines, split into lines and closed by a blank.
    A::SetCustomData(QStringLiteral("custom\nstate"));
    rb::RuntimeException error;
    error.Stack.clear();
    A::SetDetails(*w, QString(), &error, nullptr);
    const QStringList details = Details(*w);
    const QStringList tail = details.mid(details.indexOf(QStringLiteral("Context: ")));
    // An empty stack still leaves both blanks that would bracket its frames.
    EXPECT_EQ(tail, Expected({"Context: ", "", "Exception Type: RuntimeException",
                              "Message: ", "Error Number: 0", "", "",
                              "Just a test for the application state", "", "custom", "state", ""}));
    // Custom data is set through the access class, not the window, so it is cleared here to keep
    // it out of later tests.
    A::SetCustomData(QString());
}

TEST_F(DetailsTest, ACrashLogIsCopiedUnloggedAndThenDeleted) {
    // The block names the file by its base name only.
    const QString path = dir.filePath(QStringLiteral("Kelvaro_2013-10-22_140509_Mac.crash"));
    {
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // Mixed CRLF and LF endings both split into separate lines, and the empty line is kept.
        log.write("Process: Kelvaro\r\nCrashed Thread: 0\n\nThread 0 Crashed\n");
    }
    BugReporter* w = NewWindow();
    fakes.log.lines.clear();
    A::SetDetails(*w, QString(), nullptr, rb::FolderItem::Make(path));
    const QStringList crash =
        Expected({"Crashreport: Kelvaro_2013-10-22_140509_Mac.crash", "Process: Kelvaro",
                  "Crashed Thread: 0", "", "Thread 0 Crashed"});
    const QStringList expected =
        Program("n/a") + Machine(kTwoInterfaces) + Expected({"Context: ", ""}) + crash + kAppState;
    EXPECT_EQ(Details(*w), expected);
    // The crash file is removed once its text is copied.
    EXPECT_FALSE(QFile::exists(path));
    // Crash lines go into the block but not into the log.
    for (const QString& line : crash) {
        if (line.isEmpty()) continue;  // blank lines are logged elsewhere in the block
        EXPECT_FALSE(fakes.log.lines.contains(line)) << line.toStdString();
    }
    // The log holds every block line except the crash section.
    EXPECT_EQ(fakes.log.lines.size(), expected.size() - crash.size());

    // One that cannot be opened gives its name only, and is deleted all the same.
    const QString folder = dir.filePath(QStringLiteral("Unreadable.crash"));
    // A directory cannot be opened as a file, so it stands for a crash log that cannot be read.
    ASSERT_TRUE(QDir().mkdir(folder));
    A::SetDetails(*w, QString(), nullptr, rb::FolderItem::Make(folder));
    const QStringList again = Details(*w);
    const qsizetype at = again.indexOf(QStringLiteral("Crashreport: Unreadable.crash"));
    ASSERT_GE(at, 0);
    // After the name line, the block goes straight to the app state, with no contents and no
    // blank.
    EXPECT_EQ(again.mid(at + 1), kAppState);
    EXPECT_FALSE(QFile::exists(folder));
}

// Without memory figures SetDetails throws, and the old text stays, so the area is written only
// after the whole block is built.
TEST_F(DetailsTest, UnreadableMemoryFiguresFailAndKeepTheOldText) {
    BugReporter* w = NewWindow();
    Get<rb::TextArea>(*w, "iDetails")->SetText(QStringLiteral("before"));
    fakes.systemInfo.vm.reset();
    EXPECT_THROW(A::SetDetails(*w, QString(), nullptr, nullptr), rb::NilObjectException);
    EXPECT_EQ(Get<rb::TextArea>(*w, "iDetails")->Text(), QStringLiteral("before"));
}

// ---- formatters ----

TEST(FormatMemoryTest, UnitsSwitchAt1500OfTheSmallerUnit) {
    // The switch happens when the value in the current unit reaches 1500, and the displayed number
    // is rounded. For example, 1535999 bytes is 1499.999 KB, so it stays in KB and shows "1500
    // KB", while 1536000 bytes is exactly 1500 KB and becomes 1536000 / 1048576 ≈ 1.46, shown as
    // "1 MB". No unit above MB appears, so 10 GiB prints as 10240 MB, and negative values stay in
    // bytes.
    const std::pair<double, const char*> cases[] = {
        {0, "0 Bytes"},      {1499, "1499 Bytes"},      {1500, "1 KB"},
        {1000000, "977 KB"}, {1048576, "1024 KB"},      {1535999, "1500 KB"},
        {1536000, "1 MB"},   {8589934592.0, "8192 MB"}, {10737418240.0, "10240 MB"},
        {-5, "-5 Bytes"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(BugReporterAccess::FormatMemory(bytes), QString::fromLatin1(text)) << bytes;
}

TEST_F(ReportTest, DateStringGivesSqlDateTimeOrNa) {
    BugReporter* w = NewWindow();
    // A missing date prints "n/a" rather than an empty string.
    EXPECT_EQ(A::DateString(*w, std::nullopt), QStringLiteral("n/a"));
    EXPECT_EQ(A::DateString(*w, rb::Date(QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5)))),
              QStringLiteral("2013-01-02 03:04:05"));
}

TEST(ExceptionNameTest, TheBareClassName) {
    EXPECT_EQ(BugReporterAccess::GetExceptionName(rb::NilObjectException()),
              QStringLiteral("NilObjectException"));
    EXPECT_EQ(BugReporterAccess::GetExceptionName(rb::OutOfBoundsException()),
              QStringLiteral("OutOfBoundsException"));
    // The temporary lives as long as the reference, and the name reported is that of the dynamic
    // type, not the base class the reference is typed as.
    const rb::RuntimeException& base = rb::IllegalCastException();
    EXPECT_EQ(BugReporterAccess::GetExceptionName(base), QStringLiteral("IllegalCastException"));
}

}  // namespace
