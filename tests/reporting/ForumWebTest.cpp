// The forum window on the real web engine module of the assembled bundle, against pages of the
// tests' own server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "mock/FakeServices.h"
#include "platform/base/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reporting/ForumFenster.h"
#include "support/Wait.h"
#include "tests/platform/update/LocalHttpServer.h"

using namespace Qt::StringLiterals;
using rb::test::LocalHttpServer;

namespace {

// Whether a library whose path contains `name` is mapped into this process.
bool Mapped(const char* name) {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

std::vector<ForumFenster*> ForumWindows() {
    std::vector<ForumFenster*> found;
    for (rb::Window* w : rb::OpenWindows())
        if (auto* f = dynamic_cast<ForumFenster*>(w)) found.push_back(f);
    return found;
}

// The widget that takes the page's mouse and keyboard input.
QWidget* PageInput(ForumFenster* w) {
    for (QWidget* child : w->web()->Widget()->findChildren<QWidget*>())
        if (child->focusProxy() != nullptr) return child->focusProxy();
    return nullptr;
}

QByteArray Page(const char* title, const char* body) {
    return QByteArray("<html><head><title>") + title + "</title></head><body>" + body +
           "</body></html>";
}

// The script dialog on screen, if any: the page's own, or any other dialog standing in for it.
QDialog* OpenDialog() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void Press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* button = buttons != nullptr ? buttons->button(which) : nullptr;
    if (button != nullptr)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        dialog->reject();
}

// Answers the page's dialogs from a timer: while one is open the test's own frame waits under
// the dialog's loop. Each new dialog goes to `onDialog` once. After `giveUpMs` every dialog is
// rejected as it comes, so a page that is not stopped otherwise ends and the test fails rather
// than hangs.
class DialogDriver {
  public:
    DialogDriver(std::function<void(QDialog*)> onDialog, int giveUpMs = 20000)
        : onDialog_(std::move(onDialog)) {
        started_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this, giveUpMs] {
            QDialog* dialog = OpenDialog();
            if (dialog == nullptr) return;
            if (started_.elapsed() > giveUpMs) {
                gaveUp = true;
                dialog->reject();
                return;
            }
            if (dialog == current_) return;
            current_ = dialog;
            ++seen;
            onDialog_(dialog);
        });
        timer_.start(10);
    }

    int seen = 0;
    bool gaveUp = false;

  private:
    std::function<void(QDialog*)> onDialog_;
    QTimer timer_;
    QElapsedTimer started_;
    QPointer<QDialog> current_;
};

class ForumWebTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakes.services.executablePath =
            QStringLiteral(KELVARO_TEST_BUNDLE_DIR "/Contents/MacOS/Kelvaro");
        ASSERT_TRUE(server.IsListening());
    }
    void TearDown() override {
        rb::ReleaseWindows();
        EXPECT_TRUE(fakes.desktop.urls.isEmpty());
    }

    QString Url(const QString& path) const { return server.Base() + path; }
    bool Logged(const QString& line) const { return log.contains(line); }
    // The log without the progress lines, whose number the engine decides.
    QStringList LogWithoutProgress() const {
        QStringList lines;
        for (const QString& line : log)
            if (!line.startsWith(u"ForumFenster.web.DocumentProgressChanged: "_s)) lines << line;
        return lines;
    }

    LocalHttpServer server;
    FakeServices fakes;  // the real web engine: services.webViews stays empty
    QStringList& log = fakes.log.lines;
    QStringList& messages = fakes.desktop.messages;
};

// First in this file, so nothing has opened the engine yet when it runs alone or in order.
TEST_F(ForumWebTest, EngineIsOpenedOnlyWithTheFirstWindow) {
    if (Mapped("libQt6WebEngineCore")) GTEST_SKIP() << "an earlier test opened the engine";
    EXPECT_FALSE(Mapped("libQt6WebEngineCore"));
    // Sharing GL contexts costs a context at start; it is switched on with the engine.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    ForumFenster* w = ForumFenster::Instance();
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(Mapped("libQt6WebEngineCore"));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    // The engine refuses to start as root with its sandbox on.
    if (geteuid() == 0) {
        EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
    }
}

TEST_F(ForumWebTest, LoadLogsEveryEventInOrderAndTakesThePageTitle) {
    server.Route(u"/seite"_s, LocalHttpServer::Response::Html(Page("Seite A", "Hallo")));
    ForumFenster* w = ForumFenster::Instance();
    w->Status()->SetText(u"alt"_s);
    const QString url = Url(u"/seite"_s);
    w->web()->LoadURL(url);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + url), 20000);

    EXPECT_EQ(LogWithoutProgress(), QStringList({u"ForumFenster.web.CancelLoad: "_s + url,
                                                 u"ForumFenster.web.DocumentBegin: "_s + url,
                                                 u"ForumFenster.web.TitleChanged: "_s +
                                                     url.mid(7),  // the address stands in first
                                                 u"ForumFenster.web.TitleChanged: Seite A"_s,
                                                 u"ForumFenster.web.SecurityChanged: False"_s,
                                                 u"ForumFenster.web.DocumentComplete: "_s + url}));
    const qsizetype begin = log.indexOf(u"ForumFenster.web.DocumentBegin: "_s + url);
    const qsizetype progress = log.indexOf(u"ForumFenster.web.DocumentProgressChanged: "_s + url);
    EXPECT_GT(progress, begin);
    EXPECT_EQ(w->Title(), u"Seite A"_s);
    EXPECT_FALSE(w->bar()->Visible());
    EXPECT_EQ(w->bar()->Value(), 100);
    // The engine clears the status text when a load starts: shown, never logged.
    EXPECT_EQ(w->Status()->Text(), QString());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ForumWebTest, BarShowsWhileASlowPageLoads) {
    server.Route(u"/langsam"_s, LocalHttpServer::Response::SlowHtml(
                                    {"<html><head><title>Langsam</title></head><body>",
                                     QByteArray(4096, 'x'), "</body></html>"},
                                    300));
    ForumFenster* w = ForumFenster::Instance();
    const QString url = Url(u"/langsam"_s);
    w->web()->LoadURL(url);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentBegin: "_s + url), 20000);
    EXPECT_TRUE(w->bar()->Visible());
    EXPECT_LT(w->bar()->Value(), 100);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + url), 20000);
    EXPECT_FALSE(w->bar()->Visible());
}

TEST_F(ForumWebTest, FailedLoadShowsAndLogsTheEngineError) {
    QTcpServer closed;  // a port that was free a moment ago: nothing listens there now
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    ForumFenster* w = ForumFenster::Instance();
    w->web()->LoadURL(u"http://127.0.0.1:%1/"_s.arg(port));
    WAIT_FOR(!messages.isEmpty(), 20000);
    EXPECT_EQ(messages, QStringList{u"Fehler -102: net::ERR_CONNECTION_REFUSED"_s});
    EXPECT_TRUE(Logged(messages[0]));
    EXPECT_FALSE(w->Closed());
}

TEST_F(ForumWebTest, LinkToANewWindowOpensASecondForumWindow) {
    server.Route(u"/start"_s, LocalHttpServer::Response::Html(
                                  Page("Start",
                                       "<a target=\"_blank\" href=\"/neu\" "
                                       "style=\"display:block;width:100%;height:100%\">neu</a>")));
    server.Route(u"/neu"_s, LocalHttpServer::Response::Html(Page("Neue Seite", "neu")));
    ForumFenster* first = ForumFenster::Instance();
    first->web()->LoadURL(Url(u"/start"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/start"_s)), 20000);

    QWidget* input = PageInput(first);
    ASSERT_NE(input, nullptr);
    // A click right at the end of the load can be lost; click again only after a long wait.
    for (int attempt = 0; attempt < 5 && !Logged(u"ForumFenster.web.NewWindow"_s); ++attempt) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 40));
        (void)QTest::qWaitFor([&] { return Logged(u"ForumFenster.web.NewWindow"_s); }, 3000);
    }
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/neu"_s)), 20000);

    ASSERT_EQ(ForumWindows().size(), 2u);
    ForumFenster* second = ForumWindows()[0] == first ? ForumWindows()[1] : ForumWindows()[0];
    EXPECT_EQ(second->Title(), u"Neue Seite"_s);
    EXPECT_EQ(first->Title(), u"Start"_s);
    EXPECT_FALSE(second->bar()->Visible());
    EXPECT_EQ(log.count(u"ForumFenster.web.NewWindow"_s), 1);
    EXPECT_TRUE(Logged(u"ForumFenster.web.CancelLoad: "_s + Url(u"/neu"_s)));
    EXPECT_TRUE(Logged(u"ForumFenster.web.TitleChanged: Neue Seite"_s));
}

// A page cannot open windows by itself, however often it asks and wherever to: no window and
// no error box follow. The page counts the refusals in its title once it has asked.
TEST_F(ForumWebTest, PageOpensNoWindowWithoutAClick) {
    server.Route(u"/sturm"_s,
                 LocalHttpServer::Response::Html(
                     Page("Sturm",
                          "<script>var refused = 0;"
                          "for (var i = 0; i < 50; i++) if (!window.open('/neu')) refused++;"
                          "if (!window.open('http://127.0.0.1:1/', 'x', 'width=200')) refused++;"
                          "setTimeout(function () {"
                          "  if (!window.open('/neu', '_blank')) refused++;"
                          "  document.title = 'abgelehnt ' + refused; }, 0);</script>")));
    server.Route(u"/neu"_s, LocalHttpServer::Response::Html(Page("Neue Seite", "neu")));
    ForumFenster* w = ForumFenster::Instance();
    w->web()->LoadURL(Url(u"/sturm"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.TitleChanged: abgelehnt 52"_s), 20000);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/sturm"_s)), 20000);
    EXPECT_FALSE(Logged(u"ForumFenster.web.NewWindow"_s));
    EXPECT_EQ(ForumWindows().size(), 1u);
    EXPECT_TRUE(messages.isEmpty());
}

// A click lets the page open one window, however often its handler asks.
TEST_F(ForumWebTest, OneClickOpensOneWindow) {
    server.Route(
        u"/knopf"_s,
        LocalHttpServer::Response::Html(
            Page("Knopf",
                 "<button style=\"display:block;width:100%;height:100%\" onclick=\""
                 "var opened = 0; for (var i = 0; i < 20; i++) if (window.open('/neu')) opened++;"
                 "document.title = 'offen ' + opened;\">neu</button>")));
    server.Route(u"/neu"_s, LocalHttpServer::Response::Html(Page("Neue Seite", "neu")));
    ForumFenster* first = ForumFenster::Instance();
    first->web()->LoadURL(Url(u"/knopf"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/knopf"_s)), 20000);
    QWidget* input = PageInput(first);
    ASSERT_NE(input, nullptr);
    // A click right at the end of the load can be lost; click again only after a long wait.
    for (int attempt = 0; attempt < 5 && !Logged(u"ForumFenster.web.NewWindow"_s); ++attempt) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(40, 40));
        (void)QTest::qWaitFor([&] { return Logged(u"ForumFenster.web.NewWindow"_s); }, 3000);
    }
    WAIT_FOR(Logged(u"ForumFenster.web.TitleChanged: offen 1"_s), 20000);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/neu"_s)), 20000);
    EXPECT_EQ(log.count(u"ForumFenster.web.NewWindow"_s), 1);
    EXPECT_EQ(ForumWindows().size(), 2u);
}

// Pressing "Fehler melden" again while the thread still loads: the new load begins anew.
TEST_F(ForumWebTest, LoadReplacingOneUnderWayBeginsAnew) {
    server.Route(u"/haengt"_s, LocalHttpServer::Response::Hang());
    server.Route(u"/seite"_s, LocalHttpServer::Response::Html(Page("Seite A", "Hallo")));
    ForumFenster* w = ForumFenster::Instance();
    const QString first = Url(u"/haengt"_s);
    const QString second = Url(u"/seite"_s);
    w->web()->LoadURL(first);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentProgressChanged: "_s + first), 20000);
    w->web()->LoadURL(second);
    WAIT_FOR(Logged(u"ForumFenster.web.CancelLoad: "_s + second), 20000);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + second), 20000);

    EXPECT_EQ(LogWithoutProgress(),
              QStringList({u"ForumFenster.web.CancelLoad: "_s + first,
                           u"ForumFenster.web.DocumentBegin: "_s + first,
                           u"ForumFenster.web.CancelLoad: "_s + second,
                           u"ForumFenster.web.DocumentBegin: "_s + second,
                           u"ForumFenster.web.TitleChanged: "_s + second.mid(7),
                           u"ForumFenster.web.TitleChanged: Seite A"_s,
                           u"ForumFenster.web.SecurityChanged: False"_s,
                           u"ForumFenster.web.DocumentComplete: "_s + second}));
    // Progress after the second load began is the second page's.
    const qsizetype begun = log.indexOf(u"ForumFenster.web.DocumentBegin: "_s + second);
    EXPECT_FALSE(log.mid(begun).contains(u"ForumFenster.web.DocumentProgressChanged: "_s + first));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ForumWebTest, CopyPutsThePageSelectionOnTheClipboard) {
    server.Route(u"/text"_s, LocalHttpServer::Response::Html(Page("Text", "Kopiertext")));
    ForumFenster* w = ForumFenster::Instance();
    w->web()->LoadURL(Url(u"/text"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/text"_s)), 20000);
    QApplication::clipboard()->setText(u"vorher"_s);

    QApplication::setActiveWindow(w->TopWidget());
    QWidget* input = PageInput(w);
    ASSERT_NE(input, nullptr);
    input->setFocus();
    WAIT_FOR(QApplication::focusWidget() != nullptr &&
                 w->web()->Widget()->isAncestorOf(QApplication::focusWidget()),
             5000);
    EXPECT_TRUE(w->DoMenuCommand(u"EditSelectAll"_s));
    WAIT_FOR(
        [&] {
            w->DoMenuCommand(u"EditCopy"_s);
            return QApplication::clipboard()->text() == u"Kopiertext"_s;
        }(),
        10000);
}

// A page that raises alerts in a loop holds its own page only: another window of the program
// takes clicks while an alert is up, nothing is modal (so the forum window's close box and
// menu stay live), and closing the forum window ends its dialogs with it.
TEST_F(ForumWebTest, AlertLoopHoldsOnlyItsPageAndEndsWithItsWindow) {
    server.Route(u"/schleife"_s, LocalHttpServer::Response::Html(Page(
                                     "Schleife",
                                     "<script>for (let i = 0; i < 100; i++) alert('Nummer ' + i);"
                                     "</script>")));
    QPushButton other(u"Anderes Fenster"_s);
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    ForumFenster* w = ForumFenster::Instance();
    QPointer<QWidget> forum = w->TopWidget();

    QStringList texts;
    int clicksWhileAsked = -1;
    bool modalWhileAsked = true;
    bool pageBlockedWhileAsked = false;
    bool closed = false;
    DialogDriver driver(
        [&](QDialog* dialog) {
            const auto* text = dialog->findChild<QLabel*>();
            texts << (text ? text->text() : QString());
            if (texts.size() == 1) {
                QTest::mouseClick(&other, Qt::LeftButton);
                clicksWhileAsked = clicks;
                modalWhileAsked = QGuiApplication::modalWindow() != nullptr ||
                                  QApplication::activeModalWidget() != nullptr;
                const QWidget* input = PageInput(w);
                pageBlockedWhileAsked = input != nullptr && !input->isEnabled();
                Press(dialog, QDialogButtonBox::Ok);
            } else if (!closed && !modalWhileAsked) {
                // (Under a modal dialog closing would tear the page down beneath its question.)
                closed = true;
                forum->close();  // what its close box and Ctrl+W do
            }
        },
        5000);
    w->web()->LoadURL(Url(u"/schleife"_s));
    WAIT_FOR(closed, 20000);
    WAIT_FOR(forum.isNull() && OpenDialog() == nullptr, 10000);

    EXPECT_EQ(clicksWhileAsked, 1);
    EXPECT_FALSE(modalWhileAsked);
    EXPECT_TRUE(pageBlockedWhileAsked);
    EXPECT_EQ(texts, QStringList({u"Nummer 0"_s, u"Nummer 1"_s}));
    EXPECT_EQ(driver.seen, 2);
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_TRUE(ForumWindows().empty());
}

// The forum window closed while another dialog of the program runs its own loop above the
// page's question: the window is torn down beneath the question. Its dialog goes, nothing
// crashes, and the page's later alerts are answered unasked.
TEST_F(ForumWebTest, WindowTornDownBeneathItsQuestionEndsCleanly) {
    server.Route(u"/schleife"_s,
                 LocalHttpServer::Response::Html(
                     Page("Schleife", "<script>for (let i = 0; i < 100; i++) alert(i);</script>")));
    ForumFenster* w = ForumFenster::Instance();
    QPointer<QWidget> forum = w->TopWidget();
    bool goneInOtherLoop = false;
    DialogDriver driver([&](QDialog*) {
        // Another dialog's loop (as QDialog::exec runs one), in which the window closes.
        QEventLoop other;
        QTimer::singleShot(0, &other, [&] { forum->close(); });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &other, [&] {
            if (!forum.isNull()) return;
            goneInOtherLoop = true;
            other.quit();
        });
        poll.start(10);
        QTimer::singleShot(10000, &other, &QEventLoop::quit);
        other.exec();
    });
    w->web()->LoadURL(Url(u"/schleife"_s));
    WAIT_FOR(driver.seen == 1 && forum.isNull() && OpenDialog() == nullptr, 20000);
    EXPECT_TRUE(goneInOtherLoop);
    EXPECT_TRUE(ForumWindows().empty());
    EXPECT_FALSE(driver.gaveUp);
}

// From the third dialog in a row on, the user may turn off the page's dialogs: the loop then
// runs to its end at once, and later questions answer "no" unasked.
TEST_F(ForumWebTest, DialogsInARowOfferToStopThem) {
    server.Route(u"/schleife"_s, LocalHttpServer::Response::Html(Page(
                                     "Schleife",
                                     "<script>for (let i = 0; i < 100; i++) alert('Nummer ' + i);"
                                     "document.title = 'fertig ' + confirm('c') + ' ' + "
                                     "prompt('p', 'x');</script>")));
    ForumFenster* w = ForumFenster::Instance();
    std::vector<bool> offered;
    DialogDriver driver([&](QDialog* dialog) {
        auto* suppress = dialog->findChild<QCheckBox*>(u"suppress"_s);
        offered.push_back(suppress != nullptr && suppress->isVisible());
        if (suppress != nullptr) suppress->setChecked(true);
        Press(dialog, QDialogButtonBox::Ok);
    });
    w->web()->LoadURL(Url(u"/schleife"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.TitleChanged: fertig false null"_s), 30000);
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/schleife"_s)), 20000);

    EXPECT_EQ(offered, std::vector<bool>({false, false, true}));
    EXPECT_FALSE(driver.gaveUp);
    EXPECT_FALSE(w->Closed());

    // A new page may ask again.
    server.Route(u"/frage"_s,
                 LocalHttpServer::Response::Html(Page(
                     "Frage", "<script>document.title = 'Antwort ' + confirm('c');</script>")));
    w->web()->LoadURL(Url(u"/frage"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.TitleChanged: Antwort true"_s), 20000);
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_FALSE(offered.back());
}

// The engine's "leave this page?" question: "Abbrechen" stays, OK leaves. With the page's
// dialogs turned off it no longer asks, and the page is left.
TEST_F(ForumWebTest, LeavePageQuestionNeverKeepsTheUserOnceDialogsAreOff) {
    const char* link =
        "<a href=\"/zwei\" style=\"display:block;width:100%;height:100%\">weiter</a>"
        "<script>window.onbeforeunload = function (e) { e.preventDefault();"
        " e.returnValue = ''; };";
    server.Route(u"/bleiben"_s, LocalHttpServer::Response::Html(
                                    Page("Bleiben", (QByteArray(link) + "</script>").constData())));
    server.Route(
        u"/still"_s,
        LocalHttpServer::Response::Html(Page(
            "Still",
            (QByteArray(link) + "for (let i = 0; i < 3; i++) alert(i);</script>").constData())));
    server.Route(u"/zwei"_s, LocalHttpServer::Response::Html(Page("Zwei", "zwei")));
    ForumFenster* w = ForumFenster::Instance();
    std::vector<QDialogButtonBox::StandardButton> answers;  // for the questions to come
    QStringList asked;
    DialogDriver driver([&](QDialog* dialog) {
        const auto* text = dialog->findChild<QLabel*>();
        asked << (text ? text->text() : QString());
        if (auto* suppress = dialog->findChild<QCheckBox*>(u"suppress"_s))
            suppress->setChecked(true);
        QDialogButtonBox::StandardButton answer = QDialogButtonBox::Ok;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        Press(dialog, answer);
    });
    // Clicks the link until the page asks or goes (a click at the end of the load can be lost).
    auto clickLink = [&](const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 5 && !done(); ++attempt) {
            QTest::mouseClick(PageInput(w), Qt::LeftButton, {}, QPoint(40, 40));
            (void)QTest::qWaitFor(done, 3000);
        }
    };
    const QString zwei = u"ForumFenster.web.DocumentComplete: "_s + Url(u"/zwei"_s);

    w->web()->LoadURL(Url(u"/bleiben"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/bleiben"_s)), 20000);
    ASSERT_NE(PageInput(w), nullptr);
    answers = {QDialogButtonBox::Cancel, QDialogButtonBox::Ok};
    clickLink([&] { return asked.size() >= 1; });
    WAIT_FOR(asked.size() == 1, 10000);
    EXPECT_FALSE(Logged(u"ForumFenster.web.CancelLoad: "_s + Url(u"/zwei"_s)));
    clickLink([&] { return asked.size() >= 2; });
    WAIT_FOR(Logged(zwei), 20000);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(log.count(u"ForumFenster.web.CancelLoad: "_s + Url(u"/zwei"_s)), 1);

    // Three alerts in a row: the third turns the page's dialogs off.
    log.clear();
    asked.clear();
    w->web()->LoadURL(Url(u"/still"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.DocumentComplete: "_s + Url(u"/still"_s)), 20000);
    ASSERT_EQ(asked, QStringList({u"0"_s, u"1"_s, u"2"_s}));
    clickLink([&] { return Logged(u"ForumFenster.web.CancelLoad: "_s + Url(u"/zwei"_s)); });
    WAIT_FOR(Logged(zwei), 20000);
    EXPECT_EQ(asked.size(), 3);
    EXPECT_FALSE(driver.gaveUp);
}

// What each script question returns for the user's answer.
struct Answer {
    const char* name;
    const char* script;  // an expression that asks
    bool accept;
    const char* typed;  // into a prompt's field; nullptr leaves the default
    const char* result;
};

void PrintTo(const Answer& a, std::ostream* os) {
    *os << a.name;
}

class ForumDialogAnswerTest : public ForumWebTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(ForumDialogAnswerTest, PageGetsTheAnswer) {
    const Answer& a = GetParam();
    const QByteArray script =
        QByteArray("<script>document.title = 'Antwort ' + String(") + a.script + ");</script>";
    server.Route(u"/frage"_s, LocalHttpServer::Response::Html(Page("Frage", script.constData())));
    ForumFenster* w = ForumFenster::Instance();
    QString shown;
    DialogDriver driver([&](QDialog* dialog) {
        if (const auto* text = dialog->findChild<QLabel*>()) shown = text->text();
        if (a.typed != nullptr) {
            auto* field = dialog->findChild<QLineEdit*>();
            if (field != nullptr) field->setText(QString::fromUtf8(a.typed));
        }
        Press(dialog, a.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    w->web()->LoadURL(Url(u"/frage"_s));
    WAIT_FOR(Logged(u"ForumFenster.web.TitleChanged: Antwort "_s + QString::fromUtf8(a.result)),
             20000);
    EXPECT_EQ(shown, u"Frage?"_s);
    EXPECT_EQ(driver.seen, 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, ForumDialogAnswerTest, ::testing::Values(
    Answer{"ConfirmYes",     "confirm('Frage?')",         true,  nullptr,   "true"},
    Answer{"ConfirmNo",      "confirm('Frage?')",         false, nullptr,   "false"},
    Answer{"PromptTyped",    "prompt('Frage?', 'alt')",   true,  "Zürich",  "Zürich"},
    Answer{"PromptDefault",  "prompt('Frage?', 'alt')",   true,  nullptr,   "alt"},
    Answer{"PromptCancel",   "prompt('Frage?', 'alt')",   false, "neu",     "null"},
    Answer{"AlertReturns",   "alert('Frage?')",           true,  nullptr,   "undefined"}),
    [](const ::testing::TestParamInfo<Answer>& row) { return std::string(row.param.name); });
// clang-format on

}  // namespace
