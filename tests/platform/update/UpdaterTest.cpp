/*
 * Runs each updater check against a local HTTP server twice, because the fixture is parameterised
 * by Transport. MakeUpdater writes an Info.plist into the temporary folder and builds an
 * SUUpdaterMBS from it. It hands the updater a FakeUpdatePresenter, keeps a raw pointer to that
 * presenter in presenter_, and attaches the transport the parameter picks. Check then makes the
 * requested calls and waits for checkFinished. Assertions compare the presenter's recorded events
 * and errors, the lines the FakeLog collects through the scoped services, and the requests the
 * server saw. SetUpTestSuite must load the framework before any updater is built.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>

#include "mock/FakeLog.h"
#include "platform/base/Services.h"
#include "platform/update/Appcast.h"
#include "platform/update/HelperFeedTransport.h"
#include "platform/update/NetworkFeedTransport.h"
#include "platform/update/SUUpdaterMBS.h"
#include "tests/platform/update/FakeUpdatePresenter.h"
#include "tests/platform/update/LocalHttpServer.h"
#include "tests/platform/update/TestBundle.h"

namespace rb {
namespace {

using namespace Qt::StringLiterals;

using test::FakeUpdatePresenter;
using test::LocalHttpServer;
using Response = LocalHttpServer::Response;

// Serves both as the longest wait for checkFinished and as the default timeout and deadline of
// every CheckCase that sets neither.
constexpr int kWaitMs = 10000;

// Wraps the given item elements in an RSS 2.0 channel that declares the sparkle namespace, so the
// feeds below differ only in their items.
QByteArray Appcast(const char* items) {
    return QByteArray(
               "<?xml version=\"1.0\"?><rss version=\"2.0\" "
               "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>") +
           items + "</channel></rss>";
}

// The installed bundle is build 100, version 1.0.
const QByteArray kUpToDate = Appcast(
    "<item><enclosure url=\"https://k.example/99\" sparkle:version=\"99\" "
    "sparkle:shortVersionString=\"0.9\"/></item>"
    "<item><enclosure url=\"https://k.example/100\" sparkle:version=\"100\" "
    "sparkle:shortVersionString=\"1.0\"/></item>");
// Build 101 comes first and carries a link element, and build 100 follows without one. kNewerEvent
// expects 1.1 against the installed 1.0 with the link's address, not the enclosure's.
const QByteArray kNewer = Appcast(
    "<item><link>https://k.example/download</link><enclosure url=\"https://k.example/101\" "
    "sparkle:version=\"101\" sparkle:shortVersionString=\"1.1\"/></item>"
    "<item><enclosure url=\"https://k.example/100\" sparkle:version=\"100\"/></item>");
// The exact event strings the presenter is expected to record: name, offered short version,
// installed short version and page; or name and installed version.
const QString kNewerEvent = QStringLiteral("newer Kelvaro 1.1 1.0 https://k.example/download");
const QString kUpToDateEvent = QStringLiteral("uptodate Kelvaro 1.0");

// Every check runs once through a QNetworkAccessManager in this process and once through the
// AppcastFetch helper, as the program does.
enum class Transport { InProcess, Helper };

// Each TEST_P runs once per Transport value, which is how every check gets both the in-process and
// the helper path.
class UpdaterTest : public ::testing::TestWithParam<Transport> {
  protected:
    // The static QTemporaryDir keeps the written framework folder alive for the whole process, not
    // just for this call.
    static void SetUpTestSuite() {
        // Loading is for the whole process, like the real framework's.
        static QTemporaryDir frameworkDir;
        const QString folder = frameworkDir.filePath(QStringLiteral("Sparkle.framework"));
        ASSERT_TRUE(test::WriteFramework(folder));
        // Framework loading has to succeed before any updater is constructed, so a failure here
        // stops the suite before its tests run.
        ASSERT_TRUE(SUUpdaterMBS::LoadFramework(FolderItem::Make(folder)));
        // The helper would ask a proxy named here for the local server.
        for (const char* name :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
    }

    // The server and the temporary folder are made as members, and these checks stop a test whose
    // fixture could not get either. NoProxy keeps the in-process manager from routing local
    // requests through a system proxy.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(server_.IsListening());
        network_.setProxy(QNetworkProxy::NoProxy);
    }

    // An updater for a bundle with this feed address (none: no SUFeedURL key).
    std::unique_ptr<SUUpdaterMBS> MakeUpdater(const std::optional<QString>& feed) {
        // The installed bundle is build 100, version 1.0, and both kUpToDate and kNewer are
        // measured against it.
        QList<QPair<QString, QString>> entries{
            {QStringLiteral("CFBundleName"), QStringLiteral("Kelvaro")},
            {QStringLiteral("CFBundleVersion"), QStringLiteral("100")},
            {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}};
        // Without a value the SUFeedURL key is left out altogether, which the "no feed address"
        // cases depend on.
        if (feed) entries << qMakePair(QStringLiteral("SUFeedURL"), *feed);
        const QString plist = dir_.filePath(QStringLiteral("Contents/Info.plist"));
        // This is EXPECT rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(test::WriteFile(plist, test::PlistXml(entries)));
        auto updater = std::make_unique<SUUpdaterMBS>(plist);
        auto presenter = std::make_unique<FakeUpdatePresenter>();
        // The updater owns the presenter after the move. presenter_ is a non-owning pointer that
        // is valid only while this updater lives, and each call repoints it at the newest one.
        presenter_ = presenter.get();
        updater->SetPresenter(std::move(presenter));
        UseTransport(*updater);
        return updater;
    }

    // Passes the address of a fixture member, so the transport lives as long as the test does.
    void UseTransport(SUUpdaterMBS& updater) {
        if (GetParam() == Transport::InProcess)
            updater.SetTransport(&inProcess_);
        else
            updater.SetTransport(&helper_);
    }

    QString FeedUrl() const { return server_.Base() + QStringLiteral("/appcast"); }

    // Runs the calls ('R' on request, 'B' in the background) and waits for the check to end.
    bool Check(SUUpdaterMBS& updater, const char* calls) {
        // The spy exists before any call, so a finish emitted during the calls themselves is still
        // counted.
        QSignalSpy finished(&updater, &SUUpdaterMBS::checkFinished);
        for (const char* c = calls; *c; ++c) {
            if (*c == 'R')
                updater.checkForUpdates();
            else
                updater.checkForUpdatesInBackground();
        }
        // A finish that is already counted skips the wait. Success needs exactly one checkFinished
        // however many calls were made, and the updater must no longer be checking: "RRB" makes
        // three calls but must yield one finish.
        return (finished.count() > 0 || finished.wait(kWaitMs)) && finished.count() == 1 &&
               !updater.IsChecking();
    }

    QTemporaryDir dir_;
    LocalHttpServer server_;
    QNetworkAccessManager network_;
    NetworkFeedTransport inProcess_{&network_};
    // The helper's path comes from the build's KELVARO_APPCAST_FETCH definition.
    HelperFeedTransport helper_{QStringLiteral(KELVARO_APPCAST_FETCH)};
    FakeUpdatePresenter* presenter_ = nullptr;
    // The declaration order matters: log exists before services_ takes its address, and scope_
    // receives services_ only after both are built. Destruction runs in reverse.
    FakeLog log;
    rb::Services services_{.log = &log};
    rb::ScopedServices scope_{services_};
    // An alias for the fake log's collected lines, which the table test clears before each case.
    QStringList& log_ = log.lines;
};

// A port on which nothing listens.
quint16 ClosedPort() {
    // Listening on port 0 lets the system pick a free port. The probe closes when the function
    // returns, so the port is free but not reserved.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One row of the table test: the server routes, the feed address, the calls to make and the
// expected presenter events, problem text and request count.
struct CheckCase {
    const char* name;
    QList<QPair<QString, Response>> routes;
    std::optional<QString> feed;  // "%1" is the server's base address
    const char* calls;
    QStringList events;
    const char* problem;  // in the error shown or, in the background, the one line logged
    // The number of requests the server records, redirect hops included.
    int requests;
    // Passed to SetTimeout and SetDeadline. Only the slow-server cases lower them, to 300 and 600
    // ms.
    int timeoutMs = kWaitMs;
    int deadlineMs = kWaitMs;
};

TEST_P(UpdaterTest, ChecksAgainstTheFeedAndReportsAsTheModeAsks) {
    const QString progress = QStringLiteral("progress"), hide = QStringLiteral("hide"),
                  error = QStringLiteral("error");
    const QString feed = QStringLiteral("%1/appcast");
    // Twice the appcast limit, so both the announced-size case and the endless stream pass
    // kMaxAppcastBytes.
    const QByteArray big(2 * kMaxAppcastBytes, 'x');
    // On request, progress and hide come before the result or the error. A missing or non-http
    // address instead gives only error and zero requests, so it is rejected before any progress.
    // In the background only a newer version is shown. The "sixth redirect" and "loop" cases both
    // see six requests: the first one plus five redirects followed, after which the next location
    // is refused.
    const CheckCase cases[] = {
        {"up to date, on request",
         {{u"/appcast"_s, Response::Ok(kUpToDate)}},
         feed,
         "R",
         {progress, hide, kUpToDateEvent},
         nullptr,
         1},
        {"up to date, background",
         {{u"/appcast"_s, Response::Ok(kUpToDate)}},
         feed,
         "B",
         {},
         nullptr,
         1},
        {"newer, on request",
         {{u"/appcast"_s, Response::Ok(kNewer)}},
         feed,
         "R",
         {progress, hide, kNewerEvent},
         nullptr,
         1},
        {"newer, background",
         {{u"/appcast"_s, Response::Ok(kNewer)}},
         feed,
         "B",
         {kNewerEvent},
         nullptr,
         1},
        {"404, on request", {}, feed, "R", {progress, hide, error}, "404", 1},
        {"404, background", {}, feed, "B", {}, "404", 1},
        {"malformed appcast",
         {{u"/appcast"_s, Response::Ok("<rss><channel><item>")}},
         feed,
         "R",
         {progress, hide, error},
         "fehlerhaft",
         1},
        {"announced too large",
         {{u"/appcast"_s, Response::Ok(big)}},
         feed,
         "R",
         {progress, hide, error},
         "zu groß",
         1},
        {"endless appcast",
         {{u"/appcast"_s, Response::Endless(big)}},
         feed,
         "R",
         {progress, hide, error},
         "zu groß",
         1},
        {"no feed address, on request", {}, std::nullopt, "R", {error}, "SUFeedURL", 0},
        {"no feed address, background", {}, std::nullopt, "B", {}, "SUFeedURL", 0},
        {"feed address not on the web", {}, u"file:///etc/hosts"_s, "R", {error}, "http", 0},
        {"redirect followed",
         {{u"/appcast"_s, Response::Redirect("/moved")}, {u"/moved"_s, Response::Ok(kNewer)}},
         feed,
         "B",
         {kNewerEvent},
         nullptr,
         2},
        {"three redirects, relative and absolute",
         {{u"/appcast"_s, Response::Redirect("/a")},
          {u"/a"_s, Response::Redirect("b")},
          {u"/b"_s, Response::Redirect("%1/c")},
          {u"/c"_s, Response::Ok(kNewer)}},
         feed,
         "R",
         {progress, hide, kNewerEvent},
         nullptr,
         4},
        {"five redirects followed",
         {{u"/appcast"_s, Response::Redirect("/1")},
          {u"/1"_s, Response::Redirect("/2")},
          {u"/2"_s, Response::Redirect("/3")},
          {u"/3"_s, Response::Redirect("/4")},
          {u"/4"_s, Response::Redirect("/5")},
          {u"/5"_s, Response::Ok(kUpToDate)}},
         feed,
         "R",
         {progress, hide, kUpToDateEvent},
         nullptr,
         6},
        {"a sixth redirect refused",
         {{u"/appcast"_s, Response::Redirect("/1")},
          {u"/1"_s, Response::Redirect("/2")},
          {u"/2"_s, Response::Redirect("/3")},
          {u"/3"_s, Response::Redirect("/4")},
          {u"/4"_s, Response::Redirect("/5")},
          {u"/5"_s, Response::Redirect("/6")},
          {u"/6"_s, Response::Ok(kUpToDate)}},
         feed,
         "R",
         {progress, hide, error},
         "weiter",
         6},
        {"redirect loop refused",
         {{u"/appcast"_s, Response::Redirect("/appcast")}},
         feed,
         "B",
         {},
         "weiter",
         6},
        {"a server sending one byte at a time ends at the deadline",
         {{u"/appcast"_s, Response::Drip(kNewer, 50)}},
         feed,
         "R",
         {progress, hide, error},
         "antwortet nicht",
         1,
         kWaitMs,
         600},
        {"redirect off the web refused",
         {{u"/appcast"_s, Response::Redirect("file:///etc/hosts")}},
         feed,
         "R",
         {progress, hide, error},
         "weiter",
         1},
        {"server never answers",
         {{u"/appcast"_s, Response::Hang()}},
         feed,
         "R",
         {progress, hide, error},
         "antwortet nicht",
         1,
         300},
        {"connection refused",
         {},
         QStringLiteral("http://127.0.0.1:%1/appcast").arg(ClosedPort()),
         "R",
         {progress, hide, error},
         "nicht erreichbar",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case keeps one case's routes and request counts out of the next.
        LocalHttpServer server;
        ASSERT_TRUE(server.IsListening());
        for (auto [path, response] : c.routes) {
            // Turns "%1/c" into an absolute address on this server, which is how an absolute
            // redirect is tested next to the relative ones.
            response.location.replace("%1", server.Base().toLatin1());
            server.Route(path, response);
        }
        log_.clear();
        std::optional<QString> address = c.feed;
        if (address) address->replace(u"%1"_s, server.Base());
        const auto updater = MakeUpdater(address);
        // Each case sets both limits, because the updater is new per case and the defaults are
        // kWaitMs.
        updater->SetTimeout(std::chrono::milliseconds(c.timeoutMs));
        updater->SetDeadline(std::chrono::milliseconds(c.deadlineMs));

        ASSERT_TRUE(Check(*updater, c.calls));
        EXPECT_EQ(presenter_->events, c.events);
        // The failure message lists the requested paths, showing which redirect hop was missing or
        // extra.
        EXPECT_EQ(server.Requests().size(), c.requests)
            << server.Requests().join(u' ').toStdString();
        // The mode is read from the first call only, and every case here makes exactly one.
        const bool background = c.calls[0] == 'B';
        // With no problem, nothing is shown and nothing is logged. In the background a problem
        // must be exactly one log line; on request it must be exactly one shown error and no log
        // line, so it is never reported both ways.
        if (!c.problem) {
            EXPECT_TRUE(presenter_->errors.isEmpty() && log_.isEmpty())
                << (presenter_->errors + log_).join(u'\n').toStdString();
        } else if (background) {
            ASSERT_EQ(log_.size(), 1);
            EXPECT_TRUE(log_[0].contains(QString::fromUtf8(c.problem))) << log_[0].toStdString();
        } else {
            ASSERT_EQ(presenter_->errors.size(), 1);
            EXPECT_TRUE(presenter_->errors[0].contains(QString::fromUtf8(c.problem)))
                << presenter_->errors[0].toStdString();
            EXPECT_TRUE(log_.isEmpty());
        }
    }
}

// Bundle texts with line breaks must not add lines to the request head.
TEST_P(UpdaterTest, BundleTextsCannotAddHeaderLines) {
    const QString plist = dir_.filePath(QStringLiteral("Contents/Info.plist"));
    ASSERT_TRUE(test::WriteFile(
        plist, test::PlistXml({{u"CFBundleName"_s, u"Kelvaro\r\nX-Injected: 1"_s},
                               {u"CFBundleVersion"_s, u"100"_s},
                               {u"CFBundleShortVersionString"_s, u"1.0\nX-Other: 2"_s},
                               {u"SUFeedURL"_s, FeedUrl()}})));
    SUUpdaterMBS updater(plist);
    auto presenter = std::make_unique<FakeUpdatePresenter>();
    updater.SetPresenter(std::move(presenter));
    UseTransport(updater);
    server_.Route(u"/appcast"_s, Response::Ok(kUpToDate));
    ASSERT_TRUE(Check(updater, "B"));
    ASSERT_EQ(server_.Heads().size(), 1);
    const QByteArray head = server_.Heads()[0];
    // Splitting on "\n" alone also catches a header started after a bare LF, as the short version
    // tries.
    for (const QByteArray& line : head.split('\n'))
        EXPECT_FALSE(line.startsWith("X-")) << head.constData();
    // The User-Agent joins the name and the short version with "/" after removing CR and LF, so
    // the injected text stays inside that one header line.
    EXPECT_TRUE(head.contains("User-Agent: KelvaroX-Injected: 1/1.0X-Other: 2\r\n"))
        << head.constData();
}

TEST_P(UpdaterTest, ChecksWhileOneRunsDoNotStartAnother) {
    // With "RRB" the later calls start nothing. With "BB" the second is ignored, and an up-to-date
    // background check shows nothing. Each case expects exactly one server request.
    struct {
        const char* calls;
        QStringList events;
    } const cases[] = {
        {"RRB", {u"progress"_s, u"hide"_s, kUpToDateEvent}},
        // A request during a background check takes it over.
        {"BR", {u"progress"_s, u"hide"_s, kUpToDateEvent}},
        {"BB", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        LocalHttpServer server;
        server.Route(u"/appcast"_s, Response::Ok(kUpToDate));
        const auto updater = MakeUpdater(server.Base() + u"/appcast"_s);
        ASSERT_TRUE(Check(*updater, c.calls));
        EXPECT_EQ(presenter_->events, c.events);
        EXPECT_EQ(server.Requests().size(), 1);
    }
}

TEST_P(UpdaterTest, CancelEndsTheCheckWithoutResultAndAllowsANewOne) {
    server_.Route(u"/appcast"_s, Response::Hang());
    const auto updater = MakeUpdater(FeedUrl());
    QSignalSpy finished(updater.get(), &SUUpdaterMBS::checkFinished);
    updater->checkForUpdates();
    // Waits until the hanging server holds the request, so the cancel hits a check in flight
    // rather than one not yet sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Requests().size() == 1; }, kWaitMs));
    ASSERT_TRUE(presenter_->cancel);
    // A copy is called so the callback stays alive even if the presenter clears its own member
    // while it runs.
    const auto cancel = presenter_->cancel;
    cancel();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(kWaitMs));
    EXPECT_FALSE(updater->IsChecking());
    // Cancel only hides the progress: no result and no error follow.
    EXPECT_EQ(presenter_->events, QStringList({u"progress"_s, u"hide"_s}));

    // The same path is routed again with a normal answer. Clearing events leaves only the second
    // check's events to compare, because presenter_ still points at the same presenter.
    server_.Route(u"/appcast"_s, Response::Ok(kUpToDate));
    presenter_->events.clear();
    ASSERT_TRUE(Check(*updater, "R"));
    EXPECT_EQ(presenter_->events, QStringList({u"progress"_s, u"hide"_s, kUpToDateEvent}));
}

TEST_P(UpdaterTest, BackgroundCheckWaitsForItsGate) {
    server_.Route(u"/appcast"_s, Response::Ok(kUpToDate));
    auto updater = MakeUpdater(FeedUrl());
    std::function<void()> held;
    // The gate receives the start function instead of the updater running it, and the test keeps
    // it in held to open the gate later.
    updater->SetBackgroundGate([&held](std::function<void()> start) { held = std::move(start); });

    updater->checkForUpdatesInBackground();
    ASSERT_TRUE(held);
    // Until the gate calls start, the updater is not checking and has sent nothing, even after
    // pending events run.
    EXPECT_FALSE(updater->IsChecking());
    QCoreApplication::processEvents();
    EXPECT_TRUE(server_.Requests().isEmpty()) << "the network was used before the gate opened";

    QSignalSpy finished(updater.get(), &SUUpdaterMBS::checkFinished);
    held();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(server_.Requests().size(), 1);

    // Opened after the updater has gone, the gate starts nothing.
    updater->checkForUpdatesInBackground();
    // held now holds the start function from this second call, and calling it after reset must
    // neither crash nor fetch.
    updater.reset();
    held();
}

TEST_P(UpdaterTest, CanBeDestroyedWhileChecking) {
    server_.Route(u"/appcast"_s, Response::Hang());
    auto updater = MakeUpdater(FeedUrl());
    updater->checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Requests().size() == 1; }, kWaitMs));
    updater.reset();
    // Runs deferred deletions and pending events left by the check after the updater is gone. The
    // test passes if this finishes without crashing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A helper that is missing, ends without an answer, crashes, says something else or hangs
// fails the check as a server that does not answer would.
TEST_P(UpdaterTest, AFailingHelperMeansNoAnswer) {
    // The failures below exist only for a separate helper process, so the in-process run skips.
    if (GetParam() != Transport::Helper) GTEST_SKIP() << "about the helper only";
    const struct {
        const char* name;
        const char* script;  // nullptr: no helper at all
    } cases[] = {
        {"missing", nullptr},
        {"ends at once", "exit 0"},
        {"crashes", "kill -SEGV $$"},
        {"speaks HTTP itself", "printf 'HTTP/1.1 200 OK\\r\\n\\r\\n<rss/>'"},
        {"half an event", "printf 'D'"},
        {"hangs", "exec sleep 30"},
    };
    server_.Route(u"/appcast"_s, Response::Ok(kNewer));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name, with spaces turned into underscores, names the script. For "missing"
        // nothing is written, so the path does not exist.
        const QString path = dir_.filePath(QString::fromUtf8(c.name).replace(u' ', u'_'));
        if (c.script) {
            // The script is readable and executable by its owner only, and runs through /bin/sh.
            ASSERT_TRUE(test::WriteFile(path, QByteArray("#!/bin/sh\n") + c.script + "\n") &&
                        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        }
        HelperFeedTransport broken(path, std::chrono::milliseconds(100));
        const auto updater = MakeUpdater(FeedUrl());
        updater->SetTransport(&broken);
        // The short limits let the "hangs" script, which sleeps 30 seconds, fail the check well
        // within kWaitMs.
        updater->SetTimeout(std::chrono::milliseconds(200));

        ASSERT_TRUE(Check(*updater, "R"));
        EXPECT_EQ(presenter_->events, QStringList({u"progress"_s, u"hide"_s, u"error"_s}));
        ASSERT_EQ(presenter_->errors.size(), 1);
        EXPECT_TRUE(presenter_->errors[0].contains(u"antwortet nicht"_s))
            << presenter_->errors[0].toStdString();
    }
    // None of the broken helpers fetches the feed, so the server sees no request across all cases.
    EXPECT_TRUE(server_.Requests().isEmpty());
}

TEST_P(UpdaterTest, DefaultBundleIsBesideTheExecutablesFolder) {
    SUUpdaterMBS updater;
    // Without a plist path, the updater looks one folder above the executable's folder.
    EXPECT_EQ(updater.InfoPlistPath(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../Info.plist"_s));
}

INSTANTIATE_TEST_SUITE_P(Transports, UpdaterTest,
                         ::testing::Values(Transport::InProcess, Transport::Helper),
                         [](const ::testing::TestParamInfo<Transport>& transport) {
                             // Names the instantiations so that test names end in InProcess or
                             // Helper rather than in an index.
                             return transport.param == Transport::InProcess ? "InProcess"
                                                                            : "Helper";
                         });

}  // namespace
}  // namespace rb
