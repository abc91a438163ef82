/*
 * Answers the two toolbar extension-arrow icons from Qt's built-in resource images, read as PNG
 * only. Each is cached in the style's mutable members on first request. Every other icon, and an
 * arrow whose files yield nothing, goes to QProxyStyle.
 */
#include "platform/ui/StartupStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>
#include <initializer_list>

namespace rb {

namespace {

// An icon of the PNG files named, each read as PNG only.
QIcon PngIcon(const QString& prefix, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes) {
        QImageReader reader(prefix + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // A size whose file is missing or unreadable is skipped, so the icon may hold fewer than
        // three pixmaps, or none.
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

const QString kImages = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

}  // namespace

QIcon StartupStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const {
    QIcon* icon = nullptr;
    if (which == SP_ToolBarHorizontalExtensionButton) {
        // The widget's own direction decides; the application's is used when no widget is given.
        const bool rtl = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        icon = &horizontal_[rtl ? 1 : 0];
        // An empty cached icon is read again on the next call, so a failed load is retried rather
        // than kept.
        if (icon->isNull())
            *icon = PngIcon(kImages + (rtl ? QStringLiteral("toolbar-ext-h-rtl-")
                                           : QStringLiteral("toolbar-ext-h-")),
                            {8, 16, 32});
    } else if (which == SP_ToolBarVerticalExtensionButton) {
        icon = &vertical_;
        if (icon->isNull())
            *icon = PngIcon(kImages + QStringLiteral("toolbar-ext-v-"), {5, 10, 20});
    }
    // Another Qt may keep its arrows elsewhere: then the style reads them as it would.
    if (icon != nullptr && !icon->isNull()) return *icon;
    return QProxyStyle::standardIcon(which, option, widget);
}

}  // namespace rb
