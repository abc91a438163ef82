/*
 * Tests the save dialog both ways. DesktopSaveDialog shows a real modal QFileDialog, so a polling
 * timer set up before the blocking call acts on it from the dialog's own event loop. The free
 * GetSaveFolderItem is answered by the FakeServices dialog, which records its arguments and
 * returns a preset path without showing anything.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "mock/FakeServices.h"
#include "platform/ui/DesktopSaveDialog.h"

namespace {

// Runs `act` on the save dialog once it is up.
void WhenDialogShows(std::function<void(QFileDialog*)> act) {
    // The timer fires every 10 ms inside the modal loop; it is stopped and queued for deletion
    // before act runs, so act runs only once.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(dialog);
        }
    });
    poll->start(10);
}

TEST(DesktopSaveDialogTest, OffersTheNameAndReturnsTheChoice) {
    QString offered;
    WhenDialogShows([&](QFileDialog* dialog) {
        // This is read before selectFile replaces the selection, so it holds the default name the
        // dialog was given.
        offered = dialog->selectedFiles().value(0);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters().value(0), QStringLiteral("Text files (*.txt)"));
        // A folder that does not exist is enough: only the file name of the returned item is
        // checked.
        dialog->selectFile(QStringLiteral("/nonexistent-folder-for-test/Chosen.txt"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept is protected
    });
    const rb::FolderItemPtr chosen = rb::DesktopSaveDialog().GetSaveFolderItem(
        QStringLiteral("text"), QStringLiteral("Report.txt"));
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/Report.txt"))) << offered.toStdString();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name(), QStringLiteral("Chosen.txt"));
}

TEST(DesktopSaveDialogTest, TheInstalledDialogAnswersInstead) {
    FakeServices fakes;
    fakes.saveDialog.chosen = QStringLiteral("/tmp/Report.txt");
    const rb::FolderItemPtr chosen =
        rb::GetSaveFolderItem(QStringLiteral("text"), QStringLiteral("Report.txt"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->NativePath(), QStringLiteral("/tmp/Report.txt"));
    EXPECT_EQ(fakes.saveDialog.lastDefaultName, QStringLiteral("Report.txt"));
    EXPECT_EQ(fakes.saveDialog.lastFileType, QStringLiteral("text"));
}

TEST(DesktopSaveDialogTest, CancelGivesNil) {
    // Rejecting the dialog must give nullptr.
    WhenDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(rb::DesktopSaveDialog().GetSaveFolderItem(QStringLiteral("text"),
                                                        QStringLiteral("Report.txt")),
              nullptr);
}

}  // namespace
