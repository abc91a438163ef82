#pragma once

#include <QPointer>
#include <QString>

#include "platform/ui/Controls.h"

class QComboBox;

namespace rb {

// A pop-up menu of text rows. The first row added is selected until code selects another.
class PopupMenu : public RectControl {
  public:
    PopupMenu();
    QWidget* Widget() const override;

    void AddRow(const QString& text);
    int ListCount() const;
    // The text of row `row`; OutOfBoundsException for a row that does not exist.
    QString List(int row) const;
    // The selected row, -1 for none.
    int ListIndex() const;
    // Selects `row` (-1: none); OutOfBoundsException for a row that does not exist.
    void SetListIndex(int row);
    // The selected row's text; empty when no row is selected.
    QString Text() const;

    void _SetProperties(const ControlSpec& props) override;

  private:
    QPointer<QComboBox> box_;
};

}  // namespace rb
