/*
 * Shows Qt's save dialog and turns the chosen path into a FolderItem. The free functions go
 * through CurrentSaveDialog, which uses the installed saveDialog service or falls back to a
 * DesktopSaveDialog.
 */
#include "platform/ui/DesktopSaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "platform/base/Services.h"
#include "platform/ui/Window.h"

namespace rb {

FolderItemPtr DesktopSaveDialog::GetSaveFolderItem(const QString& fileType,
                                                   const QString& defaultName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when there is no documents folder or it does not exist.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();

    QFileDialog dialog(DialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    // Only a fileType of "text", in any case, gets name filters; any other type shows all files.
    if (fileType.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        dialog.setNameFilters(
            {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    dialog.selectFile(defaultName);
    const ModalDialogScope scope(dialog);
    // A window that closed meanwhile cancelled the dialog; its choice no longer counts.
    if (dialog.exec() != QDialog::Accepted || scope.WindowClosed() ||
        dialog.selectedFiles().isEmpty())
        return nullptr;
    // The first selected file is used; in AnyFile mode there is one.
    return FolderItem::Make(dialog.selectedFiles().constFirst());
}

SaveDialog& CurrentSaveDialog() {
    return ServiceOr<DesktopSaveDialog>(&Services::saveDialog);
}

FolderItemPtr GetSaveFolderItem(const QString& fileType, const QString& defaultName) {
    return CurrentSaveDialog().GetSaveFolderItem(fileType, defaultName);
}

}  // namespace rb
