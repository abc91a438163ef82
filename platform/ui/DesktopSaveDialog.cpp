#include "platform/ui/DesktopSaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace rb {

FolderItemPtr DesktopSaveDialog::GetSaveFolderItem(const QString& fileType,
                                                   const QString& defaultName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();

    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    if (fileType.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        dialog.setNameFilters(
            {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
    return FolderItem::Make(dialog.selectedFiles().constFirst());
}

DesktopSaveDialog& DesktopSaveDialog::Instance() {
    static DesktopSaveDialog dialog;
    return dialog;
}

}  // namespace rb
