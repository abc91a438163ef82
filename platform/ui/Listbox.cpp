/*
 * Wraps a QTreeWidget as a RectControl that shows a flat list of rows with columns. The View
 * subclass passes viewport resizes back, so ApplyColumnWidths can turn the width list into points
 * through ResolveColumnWidths. A user drag of a column border stops that recomputing, and
 * SetColumnWidths starts it again; applyingWidths_ tells resizes made by code apart from the
 * user's. Cell text, tags and row pictures are kept in each item's data under separate roles.
 * Selection changes reach Event_Change through RaiseChange, and the destructor cuts the view's
 * callbacks because the view can outlive this object.
 */
#include "platform/ui/Listbox.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "platform/base/RuntimeException.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Window.h"

// Lets a PicturePtr be held in a QVariant, which is how SetRowPicture stores it in item data.
Q_DECLARE_METATYPE(rb::PicturePtr)

namespace rb {

namespace {

// These roles keep the cell tags, the row tag and the row picture apart from the display text. The
// row tag and the picture both sit on column 0 under roles of their own, so they never collide
// with column 0's cell tag.
constexpr int kTagRole = Qt::UserRole;
constexpr int kRowTagRole = Qt::UserRole + 1;
constexpr int kPictureRole = Qt::UserRole + 2;

// A list box draws no focus ring: Qt's frame around the current cell is left out.
class NoFocusRingDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // Clearing State_HasFocus before the base paint is what drops the focus frame; every other
        // part of the option is drawn as given.
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
    }
};

}  // namespace

class Listbox::View : public QTreeWidget {
  public:
    explicit View(Listbox* owner) : owner_(owner) {}
    // Called by the Listbox destructor; after it, resizeEvent no longer reaches the owner.
    void Detach() { owner_ = nullptr; }

  protected:
    // Called for the viewport's size: widths in percent follow it.
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        if (owner_) owner_->ApplyColumnWidths();
    }

  private:
    Listbox* owner_;
};

// Works in two passes. Each entry first becomes either a fixed width (points, or a percent of
// available) or a share. The room left after the fixed widths is then split among the shares in
// proportion. Example: "20,30%" for 3 columns in 200 points fixes 20 and 60; the third column has
// no entry, so it takes share 1 and gets the remaining 120.
std::vector<int> ResolveColumnWidths(const QString& columnWidths, int columns, int available) {
    if (columns <= 0) return {};
    // A negative available width counts as 0, so percentages and shares then come out as 0.
    available = qMax(0, available);
    const QStringList entries = columnWidths.split(QLatin1Char(','));
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    std::vector<double> shares(static_cast<size_t>(columns), 0);
    int fixed = 0;
    for (int i = 0; i < columns; ++i) {
        const QString entry = i < entries.size() ? entries[i].trimmed() : QString();
        const size_t at = static_cast<size_t>(i);
        bool ok = false;
        if (entry.endsWith(QLatin1Char('%'))) {
            const double percent = entry.chopped(1).trimmed().toDouble(&ok);
            // A percent entry whose number does not parse leaves ok false, so the column becomes a
            // share-1 column below.
            if (ok) widths[at] = static_cast<int>(available * qMax(0.0, percent) / 100.0);
        } else if (entry.endsWith(QLatin1Char('*'))) {
            // A star entry never adds to fixed. An empty weight ("*") or an unreadable one counts
            // as 1. A zero or negative weight counts as 0, and because the share loops skip zero
            // shares, that column keeps width 0.
            const QString weight = entry.chopped(1).trimmed();
            shares[at] = weight.isEmpty() ? 1.0 : qMax(0.0, weight.toDouble(&ok));
            if (weight.isEmpty()) ok = true;
            if (!ok) shares[at] = 1.0;
            ok = true;
            continue;
        } else if (!entry.isEmpty()) {
            // Points are truncated to whole numbers and clamped at 0; text that is not a number is
            // handled like an empty entry.
            widths[at] = qMax(0, static_cast<int>(entry.toDouble(&ok)));
        }
        if (ok) {
            fixed += widths[at];
        } else {
            // Missing, empty or unparsable entries all end up here as share-1 columns with no
            // fixed width.
            widths[at] = 0;
            shares[at] = 1.0;
        }
    }
    double totalShares = 0;
    int lastShared = -1;
    for (int i = 0; i < columns; ++i) {
        if (shares[static_cast<size_t>(i)] > 0) {
            totalShares += shares[static_cast<size_t>(i)];
            lastShared = i;
        }
    }
    // When the fixed widths exceed the available space, nothing is left to share: shared columns
    // get 0 and the sum exceeds available.
    const int rest = qMax(0, available - fixed);
    int given = 0;
    for (int i = 0; i < columns && totalShares > 0; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (shares[at] <= 0) continue;
        // The last shared column takes rest minus what the others got, so truncation never loses
        // points: "*,2*" in 90 points gives int(90*1/3) = 30, then 90 - 30 = 60.
        widths[at] =
            i == lastShared ? rest - given : static_cast<int>(rest * shares[at] / totalShares);
        given += widths[at];
    }
    return widths;
}

Listbox::Listbox() : view_(new View(this)) {
    Attach(view_);
    view_->setRootIsDecorated(false);
    view_->setIndentation(0);
    view_->setUniformRowHeights(true);
    view_->setItemsExpandable(false);
    view_->setSortingEnabled(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setIconSize(QSize(16, 16));
    // The delegate is parented to the view, so it is deleted along with the view.
    view_->setItemDelegate(new NoFocusRingDelegate(view_));
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setColumnCount(1);
    view_->setHeaderHidden(true);
    // A stretching last section would override the widths ApplyColumnWidths sets.
    view_->header()->setStretchLastSection(false);
    view_->header()->setMinimumSectionSize(
        0);  // a picture column is narrower than the style's minimum
    view_->header()->setSectionsMovable(false);
    // Columns stay fixed until SetColumnsResizable allows dragging.
    view_->header()->setSectionResizeMode(QHeaderView::Fixed);
    // Any resize made while applyingWidths_ is false counts as the user's. It freezes the computed
    // widths until SetColumnWidths runs again.
    QObject::connect(view_->header(), &QHeaderView::sectionResized, view_, [this] {
        if (!applyingWidths_) userSizedColumns_ = true;
    });
    // This signal fires for selection changes made by the user and by code alike, which is why
    // Event_Change reports both.
    QObject::connect(view_, &QTreeWidget::itemSelectionChanged, view_, [this] { RaiseChange(); });
}

Listbox::~Listbox() {
    // The view may outlive this object by a moment (Qt deletes it); it must not call back.
    if (view_) {
        // Both lambdas capture this, so they are disconnected before this object goes away. Detach
        // then keeps resizeEvent from calling ApplyColumnWidths.
        QObject::disconnect(view_->header(), nullptr, view_, nullptr);
        QObject::disconnect(view_, &QTreeWidget::itemSelectionChanged, view_, nullptr);
        view_->Detach();
    }
}

QWidget* Listbox::Widget() const {
    return view_;
}

void Listbox::_SetProperties(const ControlSpec& props) {
    const QFont font =
        MacFont(props.font, props.textSize, props.bold, props.italic, props.underline);
    view_->setFont(font);
    view_->header()->setFont(font);
    RectControl::_SetProperties(props);
}

void Listbox::SetProps(const ListboxProps& props) {
    // The column count is set first so that SetHeading's column check passes, and headings beyond
    // columnCount are skipped. Widths are set last so they resolve against the final count.
    SetColumnCount(props.columnCount);
    for (size_t i = 0; i < props.headings.size() && static_cast<int>(i) < props.columnCount; ++i)
        SetHeading(static_cast<int>(i), QString::fromUtf8(props.headings[i]));
    SetHasHeading(props.hasHeading);
    SetSelectionType(props.selectionType);
    SetColumnsResizable(props.columnsResizable);
    SetScrollBarVertical(props.scrollBarVertical);
    SetScrollBarHorizontal(props.scrollBarHorizontal);
    SetHasBorder(props.border);
    SetColumnWidths(QString::fromUtf8(props.columnWidths));
}

int Listbox::ColumnCount() const {
    return view_->columnCount();
}

void Listbox::SetColumnCount(int count) {
    applyingWidths_ = true;
    // At least one column is kept. The flag stops any section resizes caused by this call from
    // counting as a user drag.
    view_->setColumnCount(qMax(1, count));
    applyingWidths_ = false;
    ApplyColumnWidths();
}

void Listbox::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnCount()) throw OutOfBoundsException();
}

QString Listbox::Heading(int column) const {
    CheckColumn(column);
    return view_->headerItem()->text(column);
}

void Listbox::SetHeading(int column, const QString& text) {
    CheckColumn(column);
    view_->headerItem()->setText(column, text);
}

bool Listbox::HasHeading() const {
    return !view_->isHeaderHidden();
}

void Listbox::SetHasHeading(bool shown) {
    view_->setHeaderHidden(!shown);
}

void Listbox::SetColumnWidths(const QString& widths) {
    columnWidths_ = widths;
    // A new width list also undoes a user's dragging: from now on the widths follow the list's
    // size again.
    userSizedColumns_ = false;
    ApplyColumnWidths();
}

int Listbox::ColumnWidth(int column) const {
    CheckColumn(column);
    return view_->columnWidth(column);
}

void Listbox::ApplyColumnWidths() {
    // view_ is a QPointer, so it is null once Qt has deleted the view.
    if (userSizedColumns_ || !view_) return;
    const std::vector<int> widths =
        ResolveColumnWidths(columnWidths_, ColumnCount(), view_->viewport()->width());
    applyingWidths_ = true;
    for (size_t i = 0; i < widths.size(); ++i)
        view_->setColumnWidth(static_cast<int>(i), widths[i]);
    applyingWidths_ = false;
}

void Listbox::SetSelectionType(int type) {
    selectionType_ = type;
    // Type 1 allows several rows; any other value allows one row.
    view_->setSelectionMode(type == 1 ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

void Listbox::SetColumnsResizable(bool resizable) {
    view_->header()->setSectionResizeMode(resizable ? QHeaderView::Interactive
                                                    : QHeaderView::Fixed);
}

void Listbox::SetScrollBarVertical(bool shown) {
    view_->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetScrollBarHorizontal(bool shown) {
    view_->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetHasBorder(bool border) {
    view_->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
}

QTreeWidgetItem* Listbox::Row(int row) const {
    // topLevelItem gives nullptr past the end, so a single null check covers both ends of the
    // range.
    QTreeWidgetItem* item = row >= 0 ? view_->topLevelItem(row) : nullptr;
    if (item == nullptr) throw OutOfBoundsException();
    return item;
}

void Listbox::AddRow(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Rows can be selected but not edited, and they never get children.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    view_->addTopLevelItem(item);
    // lastIndex_ is the new row's index, which right after appending is ListCount minus 1.
    lastIndex_ = view_->topLevelItemCount() - 1;
}

int Listbox::ListCount() const {
    return view_->topLevelItemCount();
}

int Listbox::ListIndex() const {
    int first = -1;
    // selectedRows need not come in row order, so the smallest row is searched for; with rows 4
    // and 1 selected, the result is 1.
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void Listbox::SetListIndex(int row) {
    if (row < 0) {
        view_->clearSelection();
        return;
    }
    // Called only for its OutOfBoundsException on a row past the end.
    Row(row);
    const QModelIndex index = view_->model()->index(row, 0);
    view_->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the current row there as well, without changing the selection just made.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

bool Listbox::Selected(int row) const {
    return Row(row)->isSelected();
}

void Listbox::SetSelected(int row, bool selected) {
    Row(row)->setSelected(selected);
}

QString Listbox::Cell(int row, int column) const {
    CheckColumn(column);
    return Row(row)->text(column);
}

void Listbox::SetCell(int row, int column, const QString& text) {
    CheckColumn(column);
    Row(row)->setText(column, text);
}

QVariant Listbox::CellTag(int row, int column) const {
    CheckColumn(column);
    return Row(row)->data(column, kTagRole);
}

void Listbox::SetCellTag(int row, int column, const QVariant& tag) {
    CheckColumn(column);
    Row(row)->setData(column, kTagRole, tag);
}

QVariant Listbox::RowTag(int row) const {
    return Row(row)->data(0, kRowTagRole);
}

void Listbox::SetRowTag(int row, const QVariant& tag) {
    Row(row)->setData(0, kRowTagRole, tag);
}

PicturePtr Listbox::RowPicture(int row) const {
    return Row(row)->data(0, kPictureRole).value<PicturePtr>();
}

void Listbox::SetRowPicture(int row, PicturePtr picture) {
    QTreeWidgetItem* item = Row(row);
    // The icon is drawn from the picture's composited image. The PicturePtr itself is stored under
    // kPictureRole so that RowPicture returns the object that was given; passing nullptr clears
    // both.
    item->setIcon(0, picture ? QIcon(QPixmap::fromImage(picture->Composited())) : QIcon());
    item->setData(0, kPictureRole, QVariant::fromValue(std::move(picture)));
}

void Listbox::DeleteAllRows() {
    // Taken before clearing, because afterwards no rows are left to ask.
    const bool hadSelection = !view_->selectionModel()->selectedRows().isEmpty();
    // Clearing resets the model, which tells nobody about the selection it drops.
    const QSignalBlocker quiet(view_);
    view_->clear();
    lastIndex_ = -1;
    // Raises a single change event, and only when a selection was actually dropped.
    if (hadSelection) RaiseChange();
}

void Listbox::RaiseChange() {
    // Event_Change is handed to Dispatch rather than called from inside the selection signal.
    Dispatch([this] { Event_Change(); });
}

// Reorders siblings so that control is drawn just above container. Example, with siblings A,
// control, B, container, C from bottom to top: control->stackUnder(container) gives A, B, control,
// container, C; then container->stackUnder(control) gives A, B, container, control, C.
void PlaceInside(RectControl& control, const QString& containerName) {
    RectControl& container = Deref(Deref(control.Window())._ControlByName(containerName));
    QWidget* inner = control.Widget();
    QWidget* outer = container.Widget();
    // Widgets with different parents cannot be restacked against each other, so nothing happens in
    // that case.
    if (inner->parentWidget() != outer->parentWidget()) return;
    const QObjectList& stack = inner->parentWidget()->children();
    // A later position in the children list is drawn on top, so a control that already sits above
    // the container is left alone.
    if (stack.indexOf(inner) > stack.indexOf(outer)) return;
    // Directly above the container, leaving every other control where it was.
    inner->stackUnder(outer);
    outer->stackUnder(inner);
}

}  // namespace rb
