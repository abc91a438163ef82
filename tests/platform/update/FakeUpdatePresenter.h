#pragma once

#include <QStringList>

#include "platform/update/UpdatePresenter.h"

namespace rb::test {

// Records what the user would have seen, one line per call.
class FakeUpdatePresenter : public UpdatePresenter {
  public:
    QStringList events;            // "progress", "hide", "uptodate <app> <installed>",
                                   // "newer <app> <new> <installed> <page>", "error"
    QStringList errors;            // the messages of "error"
    std::function<void()> cancel;  // from the open progress

    void ShowProgress(std::function<void()> onCancel) override {
        events << QStringLiteral("progress");
        cancel = std::move(onCancel);
    }
    void HideProgress() override {
        events << QStringLiteral("hide");
        cancel = nullptr;
    }
    void ShowUpToDate(const QString& appName, const QString& installedVersion) override {
        events << QStringList{QStringLiteral("uptodate"), appName, installedVersion}.join(u' ');
    }
    void ShowNewerVersion(const UpdateOffer& offer) override {
        events << QStringList{QStringLiteral("newer"), offer.appName, offer.newVersion,
                              offer.installedVersion, offer.downloadPage.toString()}
                      .join(u' ');
    }
    void ShowError(const QString& message) override {
        events << QStringLiteral("error");
        errors << message;
    }
};

}  // namespace rb::test
