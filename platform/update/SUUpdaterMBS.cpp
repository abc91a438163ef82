/*
 * Checks for updates by reading the bundle's Info.plist, fetching the appcast through a
 * FeedTransport and comparing the newest item's version with the installed one. Start validates
 * the bundle and starts one deadline, Fetch makes one GET per hop, OnFinished sorts the ended
 * reply into cancel, abort, redirect, error or success, and Report or Fail ends the check. Only
 * reply_ is listened to, and signals from earlier hops are ignored.
 */
#include "platform/update/SUUpdaterMBS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>
#include <atomic>
#include <utility>

#include "platform/base/MainBundle.h"
#include "platform/base/Plist.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/System.h"
#include "platform/update/Appcast.h"
#include "platform/update/FeedTransport.h"
#include "platform/update/WidgetUpdatePresenter.h"

namespace rb {

namespace {

std::atomic<bool> gFrameworkLoaded{false};

const QString kRedirectRefused = QStringLiteral(
    "Der Server für Aktualisierungen leitet auf eine nicht zulässige Adresse weiter.");

void RequireFramework() {
    if (!gFrameworkLoaded)
        throw NSExceptionMBS(
            QStringLiteral("Das Update-Framework ist nicht geladen; es gibt keinen Updater."));
}

QString DefaultInfoPlistPath() {
    // Checked here, so the delegating default constructor throws before any path is looked up.
    RequireFramework();
    return MainBundlePath(QStringLiteral("Info.plist"));
}

QVariantMap ReadDictionary(const QString& path) {
    // An empty path, an unreadable file or a top level other than a dictionary gives an empty map,
    // so every key then reads as empty.
    if (path.isEmpty()) return {};
    const auto plist = ReadPlistFile(path);
    if (!plist || plist->typeId() != QMetaType::QVariantMap) return {};
    return plist->toMap();
}

// Bundle texts go into request headers; a line break there would add header lines.
QString HeaderValue(QString text) {
    // Drops C0 controls (tab, CR and LF included), DEL and the C1 range: "App\r\n/2" becomes
    // "App/2".
    text.removeIf(
        [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); });
    return text;
}

const QString kNoAnswer = QStringLiteral("Der Server für Aktualisierungen antwortet nicht.");

QString StringValue(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    // Only string values count, trimmed; a number under the key, or a blank string, reads as
    // empty.
    return v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
}

}  // namespace

bool SUUpdaterMBS::LoadFramework(const FolderItemPtr& folder) {
    if (!folder || !folder->Directory()) return false;
    const FolderItemPtr resources = folder->Child(QStringLiteral("Resources"));
    if (!resources) return false;
    const FolderItemPtr info = resources->Child(QStringLiteral("Info.plist"));
    if (!info || !info->Exists() || info->Directory()) return false;
    const QVariantMap map = ReadDictionary(info->NativePath());
    if (StringValue(map, "CFBundlePackageType") != QLatin1String("FMWK") ||
        StringValue(map, "CFBundleIdentifier").isEmpty())
        return false;
    gFrameworkLoaded = true;
    return true;
}

SUUpdaterMBS::SUUpdaterMBS() : SUUpdaterMBS(DefaultInfoPlistPath()) {}

SUUpdaterMBS::SUUpdaterMBS(QString infoPlistPath, QObject* parent)
    : QObject(parent), infoPlistPath_(std::move(infoPlistPath)) {
    RequireFramework();
    presenter_ = std::make_unique<WidgetUpdatePresenter>();
    deadlineTimer_.setSingleShot(true);
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    // The deadline ends the check through the reply's Abort, so its failure arrives by way of
    // OnFinished like any other.
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] { Abort(kNoAnswer); });
}

SUUpdaterMBS::~SUUpdaterMBS() {
    if (reply_) {
        FeedReply* reply = std::exchange(reply_, nullptr);
        // Disconnected before Abort, because Abort emits finished before returning, and OnFinished
        // must not run on an updater being destroyed.
        reply->disconnect(this);
        reply->Abort();
        delete reply;
    }
}

void SUUpdaterMBS::SetTransport(FeedTransport* transport) {
    transport_ = transport;
}

void SUUpdaterMBS::SetPresenter(std::unique_ptr<UpdatePresenter> presenter) {
    if (presenter) presenter_ = std::move(presenter);
}

void SUUpdaterMBS::checkForUpdatesInBackground() {
    if (!backgroundGate_) return Start(false);
    backgroundGate_([self = QPointer<SUUpdaterMBS>(this)] {
        // The QPointer covers an updater destroyed before the gate runs the start; a check begun
        // meanwhile also makes the start do nothing.
        if (self && !self->reply_) self->Start(false);
    });
}

void SUUpdaterMBS::checkForUpdates() {
    Start(true);
}

SUUpdaterMBS::Bundle SUUpdaterMBS::ReadBundle() const {
    const QVariantMap map = ReadDictionary(infoPlistPath_);
    Bundle b;
    b.appName = StringValue(map, "CFBundleDisplayName");
    if (b.appName.isEmpty()) b.appName = StringValue(map, "CFBundleName");
    if (b.appName.isEmpty()) b.appName = QStringLiteral("Kelvaro");
    b.feed = StringValue(map, "SUFeedURL");
    b.build = StringValue(map, "CFBundleVersion");
    b.shortVersion = StringValue(map, "CFBundleShortVersionString");
    return b;
}

void SUUpdaterMBS::Start(bool interactive) {
    if (reply_) {
        // A request during a background check takes that check over.
        if (interactive && !interactive_) {
            interactive_ = true;
            ShowProgress();
        }
        return;
    }
    interactive_ = interactive;
    progressShown_ = false;
    cancelled_ = false;
    secureChain_ = false;
    abortReason_.clear();
    body_.clear();
    // The bundle is read afresh for every check, so a changed Info.plist takes effect on the next
    // one.
    bundle_ = ReadBundle();

    if (bundle_.feed.isEmpty()) {
        Fail(QStringLiteral("Für %1 ist keine Adresse für Aktualisierungen (SUFeedURL) hinterlegt.")
                 .arg(bundle_.appName));
        return;
    }
    const QUrl url(bundle_.feed, QUrl::StrictMode);
    if (!IsWebUrl(url)) {
        Fail(
            QStringLiteral("Die Adresse für Aktualisierungen ist keine http- oder https-Adresse."));
        return;
    }
    if (bundle_.build.isEmpty() && bundle_.shortVersion.isEmpty()) {
        Fail(QStringLiteral("Die installierte Version von %1 ist unbekannt.").arg(bundle_.appName));
        return;
    }
    // Security follows the first address: a chain begun on http may later move to https, but never
    // back.
    secureChain_ = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    redirects_ = 0;
    // One deadline spans the whole check, redirect hops included; it is not restarted per hop.
    deadlineTimer_.start(deadline_);
    Fetch(url);
    if (interactive_) ShowProgress();
}

// One request of the check. Redirects are followed here rather than by the transport, so that
// each hop is checked and counted alike.
void SUUpdaterMBS::Fetch(const QUrl& url) {
    FeedRequest request;
    request.url = url;
    request.timeout = timeout_;
    const QString version = bundle_.shortVersion.isEmpty() ? bundle_.build : bundle_.shortVersion;
    request.userAgent = HeaderValue(bundle_.appName + QLatin1Char('/') + version);
    request.accept = "application/rss+xml, application/xml, text/xml;q=0.9, */*;q=0.1";

    FeedTransport& transport = transport_ ? *transport_ : CurrentFeedTransport();
    FeedReply* reply = transport.Get(request);
    reply_ = reply;
    url_ = url;
    // Cleared per hop, so a redirect's body is not kept in front of the feed.
    body_.clear();
    connect(reply, &FeedReply::readyRead, this, [this, reply] {
        // Each lambda holds its own reply and ignores it once reply_ has moved on to a later hop.
        if (reply != reply_) return;
        body_ += reply->ReadAll();
        if (body_.size() > kMaxAppcastBytes)
            Abort(QStringLiteral("Die Liste der Aktualisierungen ist zu groß."));
    });
    connect(reply, &FeedReply::metaDataChanged, this, [this, reply] {
        if (reply != reply_) return;
        // An announced length over the limit aborts before any body arrives. An unknown length
        // (-1) passes, and the running total in readyRead catches it instead.
        if (reply->ContentLength() > kMaxAppcastBytes)
            Abort(QStringLiteral("Die Liste der Aktualisierungen ist zu groß."));
    });
    connect(reply, &FeedReply::finished, this, [this, reply] {
        if (reply == reply_) OnFinished();
    });
}

// True when `reply` is a redirect that was followed; a refused one ends the check.
bool SUUpdaterMBS::FollowRedirect(FeedReply* reply) {
    const int status = reply->Status();
    const QUrl location = reply->RedirectTarget();
    if (status < 300 || status > 399 || !location.isValid()) return false;
    const QUrl target = url_.resolved(location);
    const bool https = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // After five followed redirects redirects_ is 5, so a sixth is refused, as are a non-web
    // target and a step from https to http.
    if (redirects_ >= kMaxRedirects || !IsWebUrl(target) || (secureChain_ && !https)) {
        Fail(kRedirectRefused);
        // True even when refused, because Fail has already ended the check and OnFinished must do
        // nothing more.
        return true;
    }
    ++redirects_;
    secureChain_ = https;
    Fetch(target);
    return true;
}

void SUUpdaterMBS::ShowProgress() {
    progressShown_ = true;
    presenter_->ShowProgress([this] { Cancel(); });
}

void SUUpdaterMBS::HideProgress() {
    if (!std::exchange(progressShown_, false)) return;
    presenter_->HideProgress();
}

void SUUpdaterMBS::Cancel() {
    // A second cancel, or one without a running check, does nothing; the abort reaches OnFinished
    // through finished.
    if (!reply_ || cancelled_) return;
    cancelled_ = true;
    reply_->Abort();
}

void SUUpdaterMBS::Abort(const QString& message) {
    // The first reason wins: a deadline that fires after a size abort does not replace the
    // message.
    if (!reply_ || !abortReason_.isEmpty()) return;
    abortReason_ = message;
    reply_->Abort();
}

void SUUpdaterMBS::OnFinished() {
    FeedReply* reply = std::exchange(reply_, nullptr);
    reply->disconnect(this);
    // Deleted later because this runs inside the reply's own finished signal.
    reply->deleteLater();

    if (cancelled_) {
        deadlineTimer_.stop();
        HideProgress();
        Q_EMIT checkFinished();
        return;
    }
    // Checked before NoAnswer, because the reply's Abort also marks it unanswered.
    if (!abortReason_.isEmpty()) {
        Fail(abortReason_);
        return;
    }
    const int status = reply->Status();
    const QString error = reply->ErrorText();
    if (reply->NoAnswer()) {
        // Nobody here aborted it, so the transfer timeout did, or the transport gave up.
        Fail(kNoAnswer);
    } else if (FollowRedirect(reply)) {
        return;
    } else if (status >= 300 && status <= 399) {
        // A redirect without a target.
        Fail(kRedirectRefused);
    } else if (status != 0 && (status < 200 || status > 299)) {
        // Status 0 skips this branch, so a transfer error without a head falls through to the
        // error text; a 404 is reported with its number.
        Fail(QStringLiteral("Der Server für Aktualisierungen meldet den Fehler %1.").arg(status));
    } else if (!error.isEmpty()) {
        // The library's text may quote the address; credentials in it stay out of logs and
        // dialogs.
        const QString detail =
            QString(error).replace(url_.toString(), url_.toString(QUrl::RemoveUserInfo));
        Fail(QStringLiteral("Der Server für Aktualisierungen ist nicht erreichbar (%1).")
                 .arg(detail));
    } else {
        // Bytes that readyRead has not yet taken are picked up before the body is handed over.
        body_ += reply->ReadAll();
        Report(std::exchange(body_, {}));
    }
}

void SUUpdaterMBS::Report(const QByteArray& body) {
    deadlineTimer_.stop();
    const AppcastParseResult parsed = ParseAppcast(body);
    if (!parsed.Ok()) {
        Fail(parsed.error);
        return;
    }
    const std::optional<AppcastItem> newest = NewestItem(parsed.items);
    // Comparison prefers the build and display prefers the short version: build "412" and short
    // "2.3" compare as 412 and show as 2.3.
    const QString installed = bundle_.build.isEmpty() ? bundle_.shortVersion : bundle_.build;
    const QString installedShown =
        bundle_.shortVersion.isEmpty() ? bundle_.build : bundle_.shortVersion;

    HideProgress();
    // A newer version is shown even after a background check; being up to date is shown only when
    // the user asked.
    if (newest && CompareVersions(newest->version, installed) > 0) {
        presenter_->ShowNewerVersion(
            {bundle_.appName, newest->displayVersion, installedShown, newest->DownloadPage()});
    } else if (interactive_) {
        presenter_->ShowUpToDate(bundle_.appName, installedShown);
    }
    Q_EMIT checkFinished();
}

void SUUpdaterMBS::Fail(const QString& message) {
    deadlineTimer_.stop();
    HideProgress();
    if (interactive_)
        presenter_->ShowError(message);
    else
        System::DebugLog(QStringLiteral("Update check failed: %1").arg(message));
    Q_EMIT checkFinished();
}

}  // namespace rb
