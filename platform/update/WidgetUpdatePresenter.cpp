/*
 * Turns the updater's calls into Qt dialogs: at most one non-modal progress dialog, held in
 * progress_, and result message boxes that delete themselves when closed. Any text that may carry
 * feed or bundle content goes through Plain, versions also through Shown, and every box is set to
 * plain text. HideProgress disconnects the cancel callback before dropping the dialog, so only the
 * user's own cancel ever reaches the updater. The download page reaches the opener only if it
 * passes IsWebUrl, both when the button is added and again when it is clicked.
 */
#include "platform/update/WidgetUpdatePresenter.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include "platform/update/Appcast.h"

namespace rb {

namespace {

const QString kTitle = QStringLiteral("Aktualisierung");

// Bidirectional controls in outside text (feed, bundle) could reorder the dialog's own words
// around it, as a right-to-left override does; they are dropped.
QString Plain(QString text) {
    text.removeIf([](QChar qc) {
        const char16_t c = qc.unicode();
        return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069);
    });
    return text;
}

// Versions come from the feed; a hostile one must not blow up the dialog.
QString Shown(const QString& text) {
    // Example: a 100-character version becomes its first 40 characters plus one ellipsis
    // character, 41 in all; a 40-character one is shown unchanged. The length is counted after
    // Plain has removed the controls.
    constexpr qsizetype kMax = 40;
    const QString plain = Plain(text);
    return plain.size() <= kMax ? plain : plain.left(kMax) + QChar(0x2026);
}

// Texts may carry feed content, so they are always plain text.
QMessageBox* MakeBox(QMessageBox::Icon icon, const QString& text) {
    // No parent: the box is a top-level window that frees itself when closed (WA_DeleteOnClose),
    // so it does not depend on the presenter staying alive.
    auto* box = new QMessageBox(icon, kTitle, text, QMessageBox::NoButton, nullptr);
    // Every result box gets the same object name, so a search by that name finds whichever result
    // dialogs are open.
    box->setObjectName(QLatin1String(WidgetUpdatePresenter::kResultName));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}

// The single OK button is both default and escape, so Enter and Escape both close the box.
void ShowWithOk(QMessageBox* box) {
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->show();
}

}  // namespace

WidgetUpdatePresenter::WidgetUpdatePresenter(UrlOpener opener) : opener_(std::move(opener)) {
    // An empty opener is replaced, so opener_ is always callable when the open button is clicked.
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

WidgetUpdatePresenter::~WidgetUpdatePresenter() {
    // The cancel callback is disconnected before the dialog goes, so destroying the presenter
    // never counts as a cancel.
    HideProgress();
}

void WidgetUpdatePresenter::ShowProgress(std::function<void()> onCancel) {
    // A second ShowProgress first removes the earlier dialog without calling its cancel callback.
    HideProgress();
    // A range of 0 to 0 makes the bar a busy indicator. With auto-close and auto-reset off and a
    // minimum duration of 0, it shows at once and stays until HideProgress.
    auto* dialog = new QProgressDialog(QStringLiteral("Suche nach Aktualisierungen..."),
                                       QStringLiteral("Abbrechen"), 0, 0);
    dialog->setObjectName(QLatin1String(kProgressName));
    dialog->setWindowTitle(kTitle);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    // The dialog is the connection's context, so the callback goes away with the dialog. An empty
    // onCancel is tolerated.
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [onCancel = std::move(onCancel)] {
        if (onCancel) onCancel();
    });
    progress_ = dialog;
    dialog->show();
}

void WidgetUpdatePresenter::HideProgress() {
    if (!progress_) return;
    QProgressDialog* dialog = progress_;
    // progress_ is cleared before the dialog is touched, so a nested HideProgress finds nothing
    // and returns.
    progress_ = nullptr;
    // Hiding must not count as the user's cancel.
    QObject::disconnect(dialog, &QProgressDialog::canceled, nullptr, nullptr);
    dialog->hide();
    // deleteLater keeps the object alive until control returns to the event loop, so a call made
    // from inside one of its own signals does not destroy it under that signal.
    dialog->deleteLater();
}

void WidgetUpdatePresenter::ShowUpToDate(const QString& appName, const QString& installedVersion) {
    QString text = QStringLiteral("%1 ist auf dem neuesten Stand.").arg(Plain(appName));
    // An empty installed version drops the second sentence instead of showing a blank version.
    if (!installedVersion.isEmpty())
        text += QStringLiteral("\n\nVersion %1 ist die neueste verfügbare Version.")
                    .arg(Shown(installedVersion));
    ShowWithOk(MakeBox(QMessageBox::Information, text));
}

void WidgetUpdatePresenter::ShowNewerVersion(const UpdateOffer& offer) {
    auto* box = MakeBox(
        QMessageBox::Information,
        QStringLiteral("Eine neue Version von %1 ist verfügbar: %2 (Sie haben %3).")
            .arg(Plain(offer.appName), Shown(offer.newVersion), Shown(offer.installedVersion)));
    // Without a usable page, Later is the only button and is both default and escape. With one,
    // the open button becomes the default, but Escape still means Later.
    QPushButton* later = box->addButton(QStringLiteral("Später"), QMessageBox::RejectRole);
    box->setEscapeButton(later);
    box->setDefaultButton(later);
    if (IsWebUrl(offer.downloadPage)) {
        QPushButton* open =
            box->addButton(QStringLiteral("Download-Seite öffnen"), QMessageBox::AcceptRole);
        open->setObjectName(QLatin1String(kOpenPageButtonName));
        box->setDefaultButton(open);
        // The lambda holds copies of the opener and the page, so it still works after the
        // presenter is gone. The opener's bool result is ignored.
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [opener = opener_, page = offer.downloadPage, open](QAbstractButton* b) {
                             // Only a web page is ever handed on; nothing is downloaded here.
                             if (b == open && IsWebUrl(page)) opener(page);
                         });
    }
    box->show();
}

void WidgetUpdatePresenter::ShowError(const QString& message) {
    // The fixed lead-in is followed by the caller's message with bidirectional controls removed
    // but not shortened.
    ShowWithOk(MakeBox(QMessageBox::Warning,
                       QStringLiteral("Die Suche nach Aktualisierungen ist fehlgeschlagen.\n\n") +
                           Plain(message)));
}

}  // namespace rb
