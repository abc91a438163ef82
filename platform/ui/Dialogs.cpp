#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "platform/base/Desktop.h"
#include "platform/base/Services.h"

namespace rb {

namespace {

class QtDesktop : public Desktop {
  public:
    void MsgBox(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    void ShowURL(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }
    bool OptionKey() override {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }
};

Desktop& CurrentDesktop() {
    return ServiceOr<QtDesktop>(&Services::desktop);
}

}  // namespace

void MsgBox(const QString& text) {
    CurrentDesktop().MsgBox(text);
}

void ShowURL(const QString& address) {
    CurrentDesktop().ShowURL(address);
}

namespace Keyboard {

bool AsyncOptionKey() {
    return CurrentDesktop().OptionKey();
}

bool AsyncAltKey() {
    return AsyncOptionKey();
}

}  // namespace Keyboard

}  // namespace rb
