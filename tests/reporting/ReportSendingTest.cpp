// Sending and saving: the probe, the Option key, the automatic send, the request on the wire,
// the reactions to replies and socket errors, the saved file, and hostile servers.
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

#include "platform/ui/Dialogs.h"
#include "reporting/ReportFixture.h"
#include "support/FileFailures.h"
#include "support/Wait.h"

namespace {

using A = BugReporterAccess;

const QByteArray kHead200 = "HTTP/1.0 200 OK\r\n";

class SendingTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        savePath = dir.filePath(QStringLiteral("Report.txt"));
    }
    // A prepared bug report that posts to the local server and records the socket's errors.
    BugReporter* Prepared() {
        BugReporter* w = BugReport();
        UploadTo(*w, server);
        auto forward = w->sock()->OnError;
        w->sock()->OnError = [this, forward](rb::HTTPSocket& s, int code) {
            errors << code;
            forward(s, code);
        };
        return w;
    }
    QString Caption(BugReporter& w) { return Get<rb::PushButton>(w, "SendButton")->Caption(); }
    QString Status(BugReporter& w) { return Get<rb::Label>(w, "Status")->Text(); }
    void Send(BugReporter& w) { Get<rb::PushButton>(w, "SendButton")->Push(); }
    // The bytes a save of the window's current report writes.
    static QByteArray FileOf(const QStringList& lines) {
        QByteArray bytes;
        for (const QString& line : lines) bytes += line.toUtf8() + "\n";
        return bytes;
    }
    QByteArray Saved() const {
        QFile file(savePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Holding Option, Send saves the current report to savePath and closes the window.
    void ExpectSaveStillWorks(QPointer<BugReporter> w) {
        ASSERT_TRUE(IsOpen(w));
        const QByteArray expected = FileOf(A::MakeReport(*w));
        fakes.saveDialog.chosen = savePath;
        fakes.desktop.optionKey = true;
        Send(*w);
        fakes.desktop.optionKey = false;
        EXPECT_EQ(Saved(), expected);
        EXPECT_FALSE(IsOpen(w));
    }

    ReportServer server;
    QList<int> errors;
    QString savePath;
};

// ---- the probe ----

struct Probe {
    const char* name;
    int resolving;  // the first n probe hosts answer
    int silent;     // the last n never answer
    bool online;
};

class ProbeTest : public SendingTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(ProbeTest, ThreeAnswersOfFiveMakeTheWindowOnline) {
    const Probe& p = GetParam();
    const QStringList hosts = settings::ProbeHosts();
    ASSERT_EQ(hosts, Us({"www.google.com", "www.apple.com", "www.microsoft.com",
                         "www.brisanthe.example", "www.wikipedia.org"}));
    fakes.resolver.addresses.clear();
    for (int i = 0; i < p.resolving; ++i)
        fakes.resolver.addresses[hosts[i]] = QStringLiteral("192.0.2.1");
    for (int i = 0; i < p.silent; ++i) fakes.resolver.silent << hosts[4 - i];
    fakes.resolver.addresses[settings::ReportHost()] =
        QStringLiteral("127.0.0.1");  // for the upload
    if (p.resolving <= 3) fakes.resolver.addresses.remove(hosts[3]);
    if (p.resolving == 4) fakes.resolver.addresses[hosts[3]] = QStringLiteral("127.0.0.1");

    QPointer<BugReporter> w = Prepared();
    EXPECT_EQ(fakes.resolver.asked, hosts);
    EXPECT_EQ(A::HaveInternet(*w), p.online);
    EXPECT_EQ(Caption(*w), p.online ? QStringLiteral("Send") : QStringLiteral("Save..."));

    fakes.saveDialog.chosen.clear();  // the user cancels the dialog
    if (!p.online) {
        Send(*w);
        EXPECT_EQ(fakes.saveDialog.shown, 1);
        EXPECT_EQ(fakes.saveDialog.lastFileType, QStringLiteral("text"));
        EXPECT_EQ(fakes.saveDialog.lastDefaultName, QStringLiteral("Report.txt"));
        EXPECT_TRUE(IsOpen(w));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Hosts, ProbeTest, ::testing::Values(
    Probe{"AllFive", 5, 0, true},
    Probe{"ThreeOfFive", 3, 0, true},
    Probe{"TwoOfFive", 2, 0, false},
    Probe{"None", 0, 0, false},
    Probe{"ThreeAnswerTwoNeverDo", 3, 2, true}),
    ByName());
// clang-format on

TEST_F(SendingTest, OnlineSendUploadsTheReport) {
    server.SetAnswer(ReportServer::Reply(kHead200 + "Content-Length: 2\r\n\r\nOK"));
    QPointer<BugReporter> w = Prepared();
    EXPECT_EQ(A::UploadAddress(*w) != settings::ReportUploadURL(), true);  // the test's server
    Send(*w);
    WAIT_FOR(!IsOpen(w), 5000);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(fakes.saveDialog.shown, 0);
}

TEST_F(SendingTest, TheUploadAddressIsTheReportHostsScript) {
    BugReporter* w = NewWindow();
    EXPECT_EQ(A::UploadAddress(*w),
              QStringLiteral("http://www.brisanthe.example/cgi-bin/bugreporter.php"));
}

// ---- the Option key ----

TEST_F(SendingTest, OptionTurnsTheCaptionWithinATickAndSavesInsteadOfSending) {
    QPointer<BugReporter> w = Prepared();
    w->Show();
    ASSERT_EQ(Caption(*w), QStringLiteral("Send"));
    fakes.desktop.optionKey = true;
    WAIT_FOR(Caption(*w) == QStringLiteral("Save..."), 1000);
    fakes.desktop.optionKey = false;
    WAIT_FOR(Caption(*w) == QStringLiteral("Send"), 1000);
    ExpectSaveStillWorks(w);
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SendingTest, OfflineTheCaptionStaysSave) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    ASSERT_EQ(Caption(*w), QStringLiteral("Save..."));
    fakes.desktop.optionKey = true;
    QTest::qWait(600);  // a tick with the key held, then one without
    fakes.desktop.optionKey = false;
    QTest::qWait(600);
    EXPECT_EQ(Caption(*w), QStringLiteral("Save..."));
}

// ---- the automatic send (the 60 s shot shortened; the Open event armed it) ----

TEST_F(SendingTest, UntouchedOnlineTheReportGoesByItself) {
    server.SetAnswer(ReportServer::Reply(kHead200 + "Content-Length: 2\r\n\r\nOK"));
    QPointer<BugReporter> w = Prepared();
    Get<rb::TextField>(*w, "iName")->SetText(QStringLiteral("typing elsewhere does not stop it"));
    ASSERT_EQ(w->AutoSendTimer()->Mode(), rb::Timer::ModeSingle);
    ASSERT_EQ(w->AutoSendTimer()->Period(), 60000);
    w->AutoSendTimer()->SetPeriod(20);
    WAIT_FOR(!IsOpen(w), 5000);
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(SendingTest, UntouchedOfflineTheSaveDialogOpensByItself) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    w->AutoSendTimer()->SetPeriod(20);
    WAIT_FOR(fakes.saveDialog.shown == 1, 5000);
    EXPECT_TRUE(IsOpen(w));  // the user cancelled it
    QTest::qWait(60);
    EXPECT_EQ(fakes.saveDialog.shown, 1);  // once only
}

TEST_F(SendingTest, SwitchingPageOrTypingInDescriptionOrStepsStopsIt) {
    const std::function<void(BugReporter&)> touches[] = {
        [](BugReporter& w) {
            auto* bar = static_cast<QTabWidget*>(w.Tab()->Widget())->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        },
        [](BugReporter& w) {
            QTest::keyClick(Get<rb::TextArea>(w, "iDescription")->Editor(), Qt::Key_A);
        },
        [](BugReporter& w) {
            QTest::keyClick(Get<rb::TextArea>(w, "iSteps")->Editor(), Qt::Key_1);
        },
    };
    for (const auto& touch : touches) {
        QPointer<BugReporter> w = Prepared();
        w->Show();
        touch(*w);
        EXPECT_EQ(w->AutoSendTimer()->Mode(), rb::Timer::ModeOff);
        w->AutoSendTimer()->SetPeriod(20);
        QTest::qWait(80);
        EXPECT_TRUE(IsOpen(w));
        w->Close();
    }
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(SendingTest, AFeatureRequestIsNeverSentByItself) {
    // Its steps become "n/a" while it is prepared, which is a change of the steps.
    BugReporter* w = NewWindow();
    A::SetClassificationFeatureRequest(*w);
    A::DisableSteps(*w);
    EXPECT_EQ(w->AutoSendTimer()->Mode(), rb::Timer::ModeOff);
}

// ---- the wire ----

TEST_F(SendingTest, TheServerReceivesTheExactRequest) {
    server.SetAnswer(ReportServer::Reply(kHead200 + "Content-Length: 2\r\n\r\nOK"));
    QPointer<BugReporter> w = NewWindow();
    UploadTo(*w, server);
    BugReporterAccess::CheckSending(*w);
    Get<rb::Label>(*w, "Reason")->SetText(QString::fromUtf8("Why:\r+\xC3\xBC"));
    Get<rb::TextField>(*w, "iName")->SetText(QStringLiteral("a b"));
    for (const char* field : {"iCompany", "iEmail", "iComputer", "iProduct"})
        Get<rb::TextField>(*w, field)->SetText(QString());
    Get<rb::TextArea>(*w, "iDescription")
        ->SetText(QStringLiteral("%&=,/\\][{}`~-_()*^$#!+;<>.:?\"'"));
    Get<rb::TextField>(*w, "iComment")->SetText(QStringLiteral("."));
    Send(*w);
    WAIT_FOR(!IsOpen(w), 5000);

    const QByteArray body =
        "text=Reason:+Why:%0D%2B\xC3\xBC%0AName:+a+b%0ACompany:+%0AEmail:+%0AComputer:+%0A"
        "Product:+%0AClassification:+%0A%0ADescription:%0A"
        "%25%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%2B%3B%3C%3E.:?\"'%0A"
        "%0ASteps:%0A%0A%0AComment:%0A.%0A%0ADetails:%0A%0A";
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests()[0],
              "POST /cgi-bin/bugreporter.php HTTP/1.0\r\n"
              "Accept: */*\r\n"
              "Accept-Language: en\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "Content-length: " +
                  QByteArray::number(body.size()) + "\r\nHost: www.brisanthe.example:" +
                  QByteArray::number(server.Port()) + "\r\n\r\n" + body);
}

// ---- replies and socket errors ----

struct Reply {
    const char* name;
    std::function<ReportServer::Answer()> answer;
    const char* status;  // the Status label afterwards
    bool closes;
    QList<int> errors;
};

class ReplyTest : public SendingTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(ReplyTest, EachReplyGivesItsStatusAndWindowState) {
    const Reply& r = GetParam();
    server.SetAnswer(r.answer());
    QPointer<BugReporter> w = Prepared();
    Send(*w);
    if (r.closes) {
        WAIT_FOR(!IsOpen(w), 5000);
    } else {
        WAIT_FOR(!errors.isEmpty() || Status(*w).startsWith(QLatin1String("Page")), 5000);
        QTest::qWait(20);
        ASSERT_TRUE(IsOpen(w));
        EXPECT_EQ(Status(*w), U(r.status));
    }
    EXPECT_EQ(errors, r.errors);
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
    EXPECT_EQ(fakes.saveDialog.shown, 0);
    // After any failed upload the report can still be saved.
    if (!r.closes) ExpectSaveStillWorks(w);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, ::testing::Values(
    Reply{"OK", [] { return ReportServer::Reply(kHead200 + "Content-Length: 2\r\n\r\nOK"); }, "", true, {}},
    Reply{"LowerCaseOkAndMore", [] { return ReportServer::Reply(kHead200 + "Content-Length: 9\r\n\r\nok, saved"); }, "", true, {}},
    Reply{"Status500WithOK", [] { return ReportServer::Reply("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nOK"); }, "", true, {}},
    Reply{"OtherBody", [] { return ReportServer::Reply(kHead200 + "Content-Length: 5\r\n\r\nError"); }, "Page Received: 200", false, {}},
    Reply{"EmptyBody", [] { return ReportServer::Reply(kHead200 + "Content-Length: 0\r\n\r\n"); }, "Page Received: 200", false, {}},
    Reply{"NotFound", [] { return ReportServer::Reply("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"); }, "Page Received: 404", false, {}},
    Reply{"NoContentLengthClosedAfterOK", [] { return ReportServer::Reply(kHead200 + "\r\nOK thanks"); }, "", true, {}},
    Reply{"Garbage", [] { return ReportServer::Reply("<html>OK</html>"); }, "Connected", false, {102}},
    Reply{"ResetMidReply", [] { return ReportServer::ResetAfter(kHead200 + "Content-Length: 10\r\n\r\nOK"); }, "Connected", false, {102}},
    Reply{"ClosedWithoutReply", [] { return ReportServer::Reply(""); }, "Connected", false, {102}}),
    ByName());
// clang-format on

TEST_F(SendingTest, ARefusedConnectionIsIgnoredAndSavingStillWorks) {
    QPointer<BugReporter> w = Prepared();
    server.Close();
    Send(*w);
    WAIT_FOR(errors == QList<int>{102}, 5000);
    EXPECT_EQ(Status(*w), QString());
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
    ExpectSaveStillWorks(w);
}

TEST_F(SendingTest, AnUnknownUploadHostTurnsTheWindowOfflineAndOffersTheSave) {
    QPointer<BugReporter> w = Prepared();
    ASSERT_TRUE(A::HaveInternet(*w));
    fakes.resolver.addresses.remove(settings::ReportHost());
    Send(*w);  // the dialog is cancelled
    WAIT_FOR(errors == QList<int>{103}, 5000);
    EXPECT_EQ(
        fakes.desktop.messages,
        QStringList{QStringLiteral("There is a problem with the internet connection. You can now "
                                   "save the report and send it manually by email.")});
    EXPECT_EQ(fakes.saveDialog.shown, 1);
    EXPECT_TRUE(IsOpen(w));
    EXPECT_FALSE(A::HaveInternet(*w));
    WAIT_FOR(Caption(*w) == QStringLiteral("Save..."), 1000);
    // Now Send saves, without Option.
    fakes.saveDialog.chosen = savePath;
    const QByteArray expected = FileOf(A::MakeReport(*w));
    Send(*w);
    EXPECT_EQ(fakes.saveDialog.shown, 2);
    EXPECT_EQ(Saved(), expected);
    EXPECT_FALSE(IsOpen(w));
    EXPECT_EQ(server.Connections(), 0);
}

// ---- hostile servers: the window keeps running and the report can be saved ----

struct Hostile {
    const char* name;
    std::function<ReportServer::Answer()> answer;
};

class HostileServerTest : public SendingTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileServerTest, TheWindowStaysResponsiveAndTheReportCanBeSaved) {
    server.SetAnswer(GetParam().answer());
    QPointer<BugReporter> w = Prepared();
    w->sock()->SetIdleTimeout(1500);
    Send(*w);
    // While the server stalls or floods, the window's timer goes on reading the key.
    fakes.desktop.optionKey = true;
    WAIT_FOR(Caption(*w) == QStringLiteral("Save..."), 1000);
    fakes.desktop.optionKey = false;
    WAIT_FOR(Caption(*w) == QStringLiteral("Send"), 1000);
    WAIT_FOR(errors == QList<int>{102}, 20000);
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
    ExpectSaveStillWorks(w);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, ::testing::Values(
    Hostile{"NeverAnswers", [] { return ReportServer::Silence(); }},
    Hostile{"ByteByByteThenStalls", [] { return ReportServer::Trickle(kHead200 + "Content-Length: 100\r\n\r\nOK", 20); }},
    Hostile{"EndlessHeaders", [] { return ReportServer::EndlessHeaders(); }},
    Hostile{"HugeBody", [] { return ReportServer::ReplyOpen(kHead200 + "Content-Length: 16777217\r\n\r\nOK"); }}),
    ByName());
// clang-format on

TEST_F(SendingTest, CancelDuringAnUploadAbandonsIt) {
    server.SetAnswer(ReportServer::Silence());
    QPointer<BugReporter> w = Prepared();
    Send(*w);
    WAIT_FOR(server.Requests().size() == 1, 5000);
    Get<rb::PushButton>(*w, "CancelButton")->Push();
    EXPECT_FALSE(IsOpen(w));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    QTest::qWait(50);
    EXPECT_TRUE(errors.isEmpty());
}

// ---- saving ----

TEST_F(SendingTest, ACancelledSaveKeepsTheWindow) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    Send(*w);
    EXPECT_EQ(fakes.saveDialog.shown, 1);
    EXPECT_TRUE(IsOpen(w));
    EXPECT_TRUE(fakes.desktop.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(savePath));
}

TEST_F(SendingTest, AFileThatCannotBeCreatedIsReportedAndTheWindowStays) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    fakes.saveDialog.chosen = dir.filePath(QStringLiteral("missing/folder/Report.txt"));
    Send(*w);
    EXPECT_EQ(fakes.desktop.messages, QStringList{QStringLiteral("Failed to create text file.")});
    EXPECT_TRUE(IsOpen(w));
}

TEST_F(SendingTest, ACompletedSaveWritesEveryLineThanksAndCloses) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    Get<rb::TextArea>(*w, "iDescription")->SetText(QString::fromUtf8("Zeile 1\r\nGrüße"));
    fakes.saveDialog.chosen = savePath;
    const QStringList lines = A::MakeReport(*w);
    ASSERT_TRUE(lines.contains(QString::fromUtf8("Grüße")));
    Send(*w);
    EXPECT_EQ(Saved(), FileOf(lines));
    EXPECT_TRUE(Saved().endsWith("\n\n"));  // the last, empty line has its line feed too
    EXPECT_EQ(fakes.desktop.messages,
              QStringList{QStringLiteral(
                  "The file was saved. Please email it to support@brisanthe.example. Thank you.")});
    EXPECT_FALSE(IsOpen(w));
}

}  // namespace

namespace {

// ---- a failed save keeps the report ----

// Where the chosen file cannot be written; `during` holds what makes it so while the save runs.
struct Unwritable {
    const char* name;
    std::function<QString(const QString& dir)> target;
    std::function<std::shared_ptr<void>()> during = [] { return nullptr; };
};

class FailedSaveTest : public SendingTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(FailedSaveTest, TellsTheUserKeepsEverythingTypedAndSavesElsewhereAfter) {
    const Unwritable& u = GetParam();
    const QString target = u.target(dir.path());
    if (target.isEmpty()) GTEST_SKIP() << "not on this machine";
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    Get<rb::TextArea>(*w, "iDescription")->SetText(QStringLiteral("what I typed\r\nand more"));
    Get<rb::TextField>(*w, "iComment")->SetText(QStringLiteral("my comment"));
    const QByteArray expected = FileOf(A::MakeReport(*w));

    fakes.saveDialog.chosen = target;
    {
        const std::shared_ptr<void> failing = u.during();
        Send(*w);
    }
    EXPECT_EQ(fakes.desktop.messages, QStringList{QStringLiteral("Failed to create text file.")});
    ASSERT_TRUE(IsOpen(w));
    EXPECT_EQ(FileOf(A::MakeReport(*w)), expected);
    const QFileInfo left(target);
    EXPECT_TRUE(!left.exists() || !left.isFile()) << "a part of the report was left behind";

    fakes.saveDialog.chosen = savePath;
    Send(*w);
    EXPECT_EQ(Saved(), expected);
    EXPECT_FALSE(IsOpen(w));
    EXPECT_EQ(fakes.desktop.messages.size(), 2);
}

// Saving over an earlier report on a disk that fills up: the earlier file is not lost to a
// truncated part of the new one.
TEST_F(SendingTest, AFailedSaveOverAnEarlierReportKeepsTheEarlierFile) {
    fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    Get<rb::TextArea>(*w, "iDescription")->SetText(QString(500, QLatin1Char('x')));
    const QString target = dir.filePath(QStringLiteral("Earlier.txt"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the earlier report\n");
    }
    fakes.saveDialog.chosen = target;
    {
        const testsupport::FileSizeLimit limit(100);
        Send(*w);
    }
    EXPECT_EQ(fakes.desktop.messages, QStringList{QStringLiteral("Failed to create text file.")});
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the earlier report\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Earlier.txt")})
        << "no temporary file is left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Targets, FailedSaveTest, ::testing::Values(
    Unwritable{"DeviceOfAFullDisk", [](const QString&) {
        return QFileInfo::exists(QStringLiteral("/dev/full")) ? QStringLiteral("/dev/full") : QString(); }},
    Unwritable{"FullDisk", [](const QString& d) { return d + QStringLiteral("/Report full.txt"); },
        [] { return std::make_shared<testsupport::FileSizeLimit>(100); }},
    Unwritable{"ReadOnlyFolder", [](const QString& d) {
        QDir(d).mkdir(QStringLiteral("locked"));
        QFile::setPermissions(d + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return d + QStringLiteral("/locked/Report.txt"); },
        [] { return std::make_shared<testsupport::FileModesObeyed>(); }},
    Unwritable{"Fifo", [](const QString& d) {
        const QString fifo = d + QStringLiteral("/Report.fifo");
        return mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString(); }},
    Unwritable{"VanishedFolder", [](const QString& d) {
        QDir(d).mkdir(QStringLiteral("gone"));
        const QString path = d + QStringLiteral("/gone/Report.txt");
        QDir(d).rmdir(QStringLiteral("gone"));  // between the dialog and the save
        return path; }}),
    ByName());
// clang-format on

// ---- the window's own dialogs: Qt's save dialog and message boxes ----

class DialogTest : public SendingTest {
  protected:
    void SetUp() override {
        SendingTest::SetUp();
        qtDialogs = std::make_unique<ServicesLayer>();
        qtDialogs->services.saveDialog = nullptr;
        qtDialogs->services.desktop = nullptr;
    }
    void TearDown() override {
        polls.reset();
        SendingTest::TearDown();
        qtDialogs.reset();
    }

    // Runs `act` on the first modal T other than `except` to come up, from inside the event
    // loop of that dialog, as a user would act on it.
    template <class T>
    void OnDialog(std::function<void(T*)> act, QWidget* except = nullptr) {
        auto* poll = new QTimer(polls.get());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act, except] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog == except) return;
            poll->stop();
            poll->deleteLater();
            act(dialog);
        });
        poll->start(5);
    }
    static int OpenDialogs() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) ++n;
        return n;
    }
    // A server that keeps the request until told to answer.
    void Hold() {
        server.SetAnswer([this](QTcpSocket* s) { held = s; });
    }
    void AnswerOK() {
        held->write(kHead200 + "Content-Length: 2\r\n\r\nOK");
        held->disconnectFromHost();
    }

    std::unique_ptr<ServicesLayer> qtDialogs;
    std::unique_ptr<QObject> polls = std::make_unique<QObject>();
    QPointer<QTcpSocket> held;
};

// The window closes while a dialog of its own is up (by the upload's reply, or by code run
// from inside the dialog): the dialog ends as cancelled, nothing is saved, and the window is
// deleted only after the dialog's code has returned. Under ASan any misstep is an error.
class CloseUnderDialogTest;
struct CloseUnder {
    const char* name;
    bool online;
    void (CloseUnderDialogTest::*run)(QPointer<BugReporter> w);
};

class CloseUnderDialogTest : public DialogTest, public ::testing::WithParamInterface<CloseUnder> {
  public:
    // Offline, Send opens the save dialog; the window closes inside it.
    void SaveDialog(QPointer<BugReporter> w) {
        OnDialog<QFileDialog>([w](QFileDialog*) { w->Close(); });
        Send(*w);
    }
    // The connection message is up when the window closes: no save dialog follows it.
    void MessageBox(QPointer<BugReporter> w) {
        fakes.resolver.addresses.remove(settings::ReportHost());
        OnDialog<QMessageBox>([w](QMessageBox*) { w->Close(); });
        Send(*w);
        WAIT_FOR(!IsOpen(w), 5000);
    }
    // A message box over the save dialog, and the window closes inside the inner one.
    void MessageOverSaveDialog(QPointer<BugReporter> w) {
        OnDialog<QFileDialog>([this, w](QFileDialog*) {
            OnDialog<QMessageBox>([w](QMessageBox*) { w->Close(); });
            rb::MsgBox(QStringLiteral("inner"));
        });
        Send(*w);
    }
    // Send, then Option+Send opens the save dialog; the upload's "OK" closes the window.
    void ReplyUnderSaveDialog(QPointer<BugReporter> w) {
        Hold();
        Send(*w);
        WAIT_FOR(held, 5000);
        OnDialog<QFileDialog>([this](QFileDialog*) { AnswerOK(); });
        QTimer::singleShot(0, w.data(), [w] { A::DoSave(*w); });
        WAIT_FOR(!IsOpen(w), 5000);
    }
};

TEST_P(CloseUnderDialogTest, TheDialogEndsAndTheWindowGoesAfterIt) {
    const CloseUnder& c = GetParam();
    if (!c.online) fakes.resolver.addresses.clear();
    QPointer<BugReporter> w = Prepared();
    w->Show();
    (this->*c.run)(w);
    EXPECT_FALSE(IsOpen(w));
    WAIT_FOR(w.isNull(), 5000);
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_FALSE(QFile::exists(savePath));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Dialogs, CloseUnderDialogTest, ::testing::Values(
    CloseUnder{"SaveDialog", false, &CloseUnderDialogTest::SaveDialog},
    CloseUnder{"MessageBox", true, &CloseUnderDialogTest::MessageBox},
    CloseUnder{"MessageOverSaveDialog", false, &CloseUnderDialogTest::MessageOverSaveDialog},
    CloseUnder{"ReplyUnderSaveDialog", true, &CloseUnderDialogTest::ReplyUnderSaveDialog}),
    ByName());
// clang-format on

// The automatic send comes due while the save dialog is up: no second dialog, no upload; the
// user's dialog stays and saves as usual.
TEST_F(DialogTest, TheAutomaticSendOpensNothingWhileADialogIsUp) {
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        fakes.resolver.addresses.clear();
        if (online)
            for (const QString& host : settings::ProbeHosts())
                fakes.resolver.addresses[host] = QStringLiteral("127.0.0.1");
        QPointer<BugReporter> w = Prepared();
        w->Show();
        ASSERT_EQ(A::HaveInternet(*w), online);
        int dialogsWhileDue = -1;
        OnDialog<QFileDialog>([&](QFileDialog* dialog) {
            // A second save dialog would hold up this one: it is counted and cancelled.
            OnDialog<QFileDialog>(
                [&](QFileDialog* second) {
                    dialogsWhileDue = OpenDialogs();
                    second->reject();
                },
                dialog);
            w->AutoSendTimer()->SetPeriod(20);
            QTest::qWait(150);
            if (dialogsWhileDue < 0) dialogsWhileDue = OpenDialogs();
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            dialog->selectFile(savePath);
            static_cast<QDialog*>(dialog)->accept();
            // "The file was saved..."
            OnDialog<QMessageBox>([](QMessageBox* box) { box->accept(); });
        });
        A::DoSave(*w);  // what Send does offline, and Option+Send online
        EXPECT_EQ(dialogsWhileDue, 1);
        EXPECT_EQ(server.Connections(), 0);
        EXPECT_FALSE(IsOpen(w));
        EXPECT_TRUE(QFile::exists(savePath));
        QFile::remove(savePath);
    }
}

}  // namespace
