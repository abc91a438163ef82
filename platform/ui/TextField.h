/*
 * Declares the single-line text control; edit_ is a QPointer, so it reads null once its QLineEdit
 * has been deleted.
 */
#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/Controls.h"

class QLineEdit;

namespace rb {

// A single-line text field, whatever its height.
class TextField : public RectControl {
  public:
    TextField();
    QWidget* Widget() const override;

    QString Text() const;
    void SetText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    void _SetProperties(const ControlSpec& props) override;

  private:
    QPointer<QLineEdit> edit_;
};

}  // namespace rb
