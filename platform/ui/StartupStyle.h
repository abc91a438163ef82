#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace rb {

// The application's style, unchanged but for how it reads the menu bar's overflow arrows,
// which every menu bar asks for when it is made. Qt reads them by file name, and to learn a
// file's format it loads every image-format plug-in installed (about twenty libraries) and asks
// each; read as the PNG files they are, they cost nothing of that before the first paint.
class StartupStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

  private:
    mutable QIcon horizontal_[2];  // left to right, right to left
    mutable QIcon vertical_;
};

}  // namespace rb
