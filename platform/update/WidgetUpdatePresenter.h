#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <functional>

#include "platform/update/UpdatePresenter.h"

namespace rb {

// Shows the progress and results of update checks in non-modal dialogs, so a check never
// blocks the program. A result dialog deletes itself when closed; it may outlive the presenter.
class WidgetUpdatePresenter : public UpdatePresenter {
  public:
    // Opens the download page; by default the desktop's browser.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit WidgetUpdatePresenter(UrlOpener opener = {});
    ~WidgetUpdatePresenter() override;

    void ShowProgress(std::function<void()> onCancel) override;
    void HideProgress() override;
    void ShowUpToDate(const QString& appName, const QString& installedVersion) override;
    void ShowNewerVersion(const UpdateOffer& offer) override;
    void ShowError(const QString& message) override;

    // Object names, for finding the dialogs and buttons.
    static constexpr const char* kProgressName = "updateProgress";
    static constexpr const char* kResultName = "updateResult";
    static constexpr const char* kOpenPageButtonName = "openDownloadPage";

  private:
    UrlOpener opener_;
    QPointer<QProgressDialog> progress_;
};

}  // namespace rb
