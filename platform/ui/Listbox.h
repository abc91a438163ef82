#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/ui/Controls.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace rb {

// A list box's own layout properties; a window's layout row sets them in its setup:
//   const rb::ListboxProps kList{.columnCount = 3, .headings = {" ", "Name", "im Ordner"},
//                                .columnWidths = "20,30%", .hasHeading = true,
//                                .selectionType = 1, .columnsResizable = true};
//   void ListSetup(rb::Listbox& list) { list.SetProps(kList); }
struct ListboxProps {
    int columnCount = 1;
    std::vector<const char*> headings{};  // UTF-8, one per column from the first
    const char* columnWidths = "";
    bool hasHeading = false;
    int selectionType = 0;  // 0: one row at a time, 1: several rows
    bool columnsResizable = false;
    bool scrollBarVertical = true;  // shown only when the rows do not fit
    bool scrollBarHorizontal = false;
    bool border = true;
};

// A list of rows with columns. Rows and columns count from 0. A row or column index outside
// the list raises OutOfBoundsException.
class Listbox : public RectControl {
  public:
    Listbox();
    ~Listbox() override;
    QWidget* Widget() const override;
    void _SetProperties(const ControlSpec& props) override;
    void SetProps(const ListboxProps& props);

    int ColumnCount() const;
    void SetColumnCount(int count);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    bool HasHeading() const;
    void SetHasHeading(bool shown);
    // Column widths as a comma-separated list, one entry per column from the first: points
    // ("20"), a percentage of the list's inner width ("30%") or a share of what is left
    // ("*", "2*"). Columns without an entry, or with an empty one, share what is left
    // equally. Widths follow the list's size until the user drags a column border.
    QString ColumnWidths() const { return columnWidths_; }
    void SetColumnWidths(const QString& widths);
    // The width a column has now, in points.
    int ColumnWidth(int column) const;
    int SelectionType() const { return selectionType_; }
    void SetSelectionType(int type);
    void SetColumnsResizable(bool resizable);
    void SetScrollBarVertical(bool shown);
    void SetScrollBarHorizontal(bool shown);
    void SetHasBorder(bool border);

    // Appends a row whose first cell holds `text`; the other cells are empty.
    void AddRow(const QString& text);
    // The row AddRow added last; -1 when there is none.
    int LastIndex() const { return lastIndex_; }
    int ListCount() const;
    // The first selected row; -1 when none is. Setting selects that row only; -1 clears.
    int ListIndex() const;
    void SetListIndex(int row);
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    // The picture drawn at the start of the row's first cell.
    PicturePtr RowPicture(int row) const;
    void SetRowPicture(int row, PicturePtr picture);
    // Removes every row. The selection goes with them, which is a change.
    void DeleteAllRows();

    // Raised after every change of the selection, by the user or by code.
    virtual void Event_Change() {
        if (OnChange) OnChange(*this);
    }
    std::function<void(Listbox&)> OnChange;

  private:
    class View;
    friend class View;
    QTreeWidgetItem* Row(int row) const;
    void CheckColumn(int column) const;
    void ApplyColumnWidths();
    void RaiseChange();

    QPointer<View> view_;
    QString columnWidths_;
    int selectionType_ = 0;
    int lastIndex_ = -1;
    bool applyingWidths_ = false;
    bool userSizedColumns_ = false;
};

// Widths in points of `columns` columns sharing `available` points, as ColumnWidths reads
// `columnWidths`. The widths never add up to more than `available` unless the fixed entries do.
std::vector<int> ResolveColumnWidths(const QString& columnWidths, int columns, int available);

// Puts `control` inside the control `containerName` of the same window: drawn over it, as a
// label over a list's rows. Both keep their window coordinates and locks.
void PlaceInside(RectControl& control, const QString& containerName);

}  // namespace rb
