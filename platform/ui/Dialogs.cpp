#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace rb {

namespace {

DesktopHooks& Hooks() {
    static DesktopHooks hooks;
    return hooks;
}

}  // namespace

void SetDesktopHooks(DesktopHooks hooks) { Hooks() = std::move(hooks); }

void MsgBox(const QString& text) {
    if (Hooks().msgBox) {
        Hooks().msgBox(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void ShowURL(const QString& address) {
    if (Hooks().showUrl) {
        Hooks().showUrl(address);
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

namespace Keyboard {

bool AsyncOptionKey() {
    if (Hooks().optionKey) return Hooks().optionKey();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool AsyncAltKey() { return AsyncOptionKey(); }

}  // namespace Keyboard

}  // namespace rb
