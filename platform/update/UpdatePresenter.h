#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace rb {

// A newer version found in the appcast.
struct UpdateOffer {
    QString appName;
    QString newVersion;        // as people know it ("2.1")
    QString installedVersion;  // as people know it
    QUrl downloadPage;         // http or https; empty when the feed named no usable page
};

// The user-visible side of an update check. The updater calls these on the main thread, never
// waits on them, and ends the progress (HideProgress) before it reports a result.
class UpdatePresenter {
  public:
    virtual ~UpdatePresenter() = default;

    // A check on the user's request has started. `onCancel` stops it; after that no result
    // follows. It must not be called once HideProgress has run.
    virtual void ShowProgress(std::function<void()> onCancel) = 0;
    virtual void HideProgress() = 0;

    virtual void ShowUpToDate(const QString& appName, const QString& installedVersion) = 0;
    virtual void ShowNewerVersion(const UpdateOffer& offer) = 0;
    // `message` says what went wrong, in German.
    virtual void ShowError(const QString& message) = 0;
};

}  // namespace rb
