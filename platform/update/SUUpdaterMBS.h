#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/base/FolderItem.h"
#include "platform/update/UpdatePresenter.h"

namespace rb {

class FeedReply;
class FeedTransport;

// The application's update checker. It reads the feed address (SUFeedURL) and the installed
// version (CFBundleVersion, CFBundleShortVersionString) from the bundle's Info.plist, fetches
// the appcast and compares versions. Downloaded content is never run or installed: the most it
// does is open the newer version's web page in the browser when the user asks for it.
// Main thread only.
class SUUpdaterMBS : public QObject {
    Q_OBJECT

  public:
    // True only when `folder` is an existing "Sparkle.framework" folder: Resources/Info.plist
    // inside it with CFBundlePackageType "FMWK" and a non-empty CFBundleIdentifier. Nothing in
    // the folder is loaded or run. Once true, updaters can be made for the rest of the process.
    static bool LoadFramework(const FolderItemPtr& folder);

    // The updater of the application's bundle, whose Info.plist lies beside the executable's
    // folder (<exe dir>/../Info.plist). Throws NSExceptionMBS while LoadFramework has not
    // succeeded in this process.
    SUUpdaterMBS();
    // The same for the bundle whose Info.plist is at `infoPlistPath`.
    explicit SUUpdaterMBS(QString infoPlistPath, QObject* parent = nullptr);
    ~SUUpdaterMBS() override;

    // A silent check: the user hears of it only when a newer version is found; failures go
    // to the system log. Its work begins when the background gate lets it (at once by default).
    void checkForUpdatesInBackground();
    // A check on request: progress, then exactly one result (unless the user cancels).
    // While a check runs, neither starts another; a request during a background check makes
    // that check report to the user.
    void checkForUpdates();

    bool IsChecking() const { return reply_ != nullptr; }
    QString InfoPlistPath() const { return infoPlistPath_; }

    // Seams. The GETs go through CurrentFeedTransport() unless a transport is set here (not
    // owned, must outlive the updater); nullptr returns to the default. The presenter defaults
    // to WidgetUpdatePresenter.
    void SetTransport(FeedTransport* transport);
    void SetPresenter(std::unique_ptr<UpdatePresenter> presenter);
    // Holds back a background check's work (reading the bundle, starting the GET): the gate
    // is handed the start and runs it when it sees fit, on the main thread. The start does
    // nothing once the updater is gone or a check is running.
    using Gate = std::function<void(std::function<void()> start)>;
    void SetBackgroundGate(Gate gate) { backgroundGate_ = std::move(gate); }
    // How long the transfer may stall before the check fails (30 s by default).
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // How long a whole check may take, redirects included, before it fails (60 s by default);
    // a server that sends slowly but never stalls ends there.
    void SetDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

    // Redirects followed in one check; one more is an error.
    static constexpr int kMaxRedirects = 5;

  Q_SIGNALS:
    // A check has ended: with a result, silently, or cancelled.
    void checkFinished();

  private:
    struct Bundle {
        QString appName;
        QString feed;
        QString build;         // compared with the appcast
        QString shortVersion;  // shown to people
    };

    void Start(bool interactive);
    void Fetch(const QUrl& url);
    bool FollowRedirect(FeedReply* reply);
    void ShowProgress();
    void HideProgress();
    void Cancel();
    void Fail(const QString& message);
    void Abort(const QString& message);
    void OnFinished();
    void Report(const QByteArray& body);
    Bundle ReadBundle() const;

    QString infoPlistPath_;
    std::unique_ptr<UpdatePresenter> presenter_;
    FeedTransport* transport_ = nullptr;
    std::chrono::milliseconds timeout_{30000};
    std::chrono::milliseconds deadline_{60000};
    QTimer deadlineTimer_;
    Gate backgroundGate_;

    // The running check.
    FeedReply* reply_ = nullptr;
    QUrl url_;  // of the running GET
    bool interactive_ = false;
    bool progressShown_ = false;
    bool cancelled_ = false;
    bool secureChain_ = false;  // an https address was fetched: no step down to http
    int redirects_ = 0;
    QString abortReason_;
    QByteArray body_;
    Bundle bundle_;
};

}  // namespace rb
