// The list box as windows use it: laid out from a table row, rows with cells, tags and
// pictures, the Change event, widths that follow the list, and a label drawn over the rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "platform/base/FolderItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Listbox.h"
#include "platform/ui/Window.h"

namespace {

// Three columns: the first is fixed at 20 points, the second takes 30% of the inner width and the
// third gets the rest. Over 600 that gives 20, 180 and 400. A selection type of 1 becomes Qt's
// ExtendedSelection, and resizable columns become Interactive header sections.
const rb::ListboxProps kList{.columnCount = 3,
                             .headings = {" ", "Name", "im Ordner"},
                             .columnWidths = "20,30%",
                             .hasHeading = true,
                             .selectionType = 1,
                             .columnsResizable = true};

// A file-level count of Change events across all windows. It stays readable after a window has
// been closed and deleted, when that window's own counter is gone.
int changesEver = 0;  // outlives the windows

class ListWindow : public rb::Window {
  public:
    int changes = 0;
    // In arrival order, so a test can compare the whole sequence, for example {2, 0, 2, -1}.
    QList<int> seen;  // ListIndex at each Change

    void Layout() override;
    void CreateControls() override;
    // Bound to the list through the Change entry in kControls. ListIndex is read inside the
    // handler, so it shows the selection as it stands when the event arrives.
    void List_Change(rb::Listbox& list) {
        ++changes;
        ++changesEver;
        seen << list.ListIndex();
    }
    RB_CONTROL_ACCESSOR(rb::Listbox, List)
    RB_CONTROL_ACCESSOR(rb::Label, InfoLabel)
};

// Run by rb::Setup when the list's row is made, so every ListWindow's list starts from kList.
void ListSetup(rb::Listbox& list) {
    list.SetProps(kList);
}
// Stacks the label above the control named "List". PlaceInside throws NilObjectException when no
// control has that name.
void InsideList(rb::RectControl& label) {
    rb::PlaceInside(label, QStringLiteral("List"));
}

using enum rb::Flags;
// The list is locked on all sides, so it grows and shrinks with the window. Widening the window by
// 200 turns the list's 600 into 800.
const rb::WindowProperties kWindow{.title = QStringLiteral("Liste"),
                                   .width = 640,
                                   .height = 575,
                                   .minWidth = 640,
                                   .minHeight = 400,
                                   .resizeable = true};
// clang-format off
const rb::ControlRow kControls[] = {
    {"List", rb::Make<rb::Listbox>, 20, 119, 600, 355, "", {}, LockAll, nullptr,
     {rb::on::Change<&ListWindow::List_Change>}, rb::Setup<&ListSetup>},
    {"InfoLabel", rb::Make<rb::Label>, 40, 139, 514, 44, "Keine Funde\rzweite Zeile", {},
     Multiline | LockLeft | LockTop, nullptr, {}, &InsideList},
};
// clang-format on

void ListWindow::Layout() {
    _SetProperties(kWindow);
}
void ListWindow::CreateControls() {
    // Controls are made in table order. The label is made after the list, which keeps it above the
    // list in the stacking order.
    AddControls(kControls);
}

class ListboxTest : public ::testing::Test {
  protected:
    // The tests cast the list's widget to QTreeWidget to reach its header, scroll bars and items
    // directly.
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
        w = rb::ImplicitInstance<ListWindow>();
        list = w->List();
        view = static_cast<QTreeWidget*>(list->Widget());
    }
    // Deferred deletes are flushed here so that each test starts with no window left over from the
    // one before.
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Each row gets an empty first cell and "App i" in column 1. LastIndex names the row that was
    // just added.
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) {
            list->AddRow(QString());
            list->SetCell(list->LastIndex(), 1, QStringLiteral("App %1").arg(i));
        }
    }

    ListWindow* w = nullptr;
    rb::Listbox* list = nullptr;
    QTreeWidget* view = nullptr;
};

TEST(ColumnWidthsTest, EntriesInPointsPercentAndShares) {
    struct Case {
        const char* columnWidths;
        int columns;
        int available;
        std::vector<int> widths;
    } cases[] = {
        {"20,30%", 3, 600, {20, 180, 400}},
        {"20,30%,20%", 5, 600, {20, 180, 120, 140, 140}},  // the last two share the rest
        {"", 2, 101, {50, 51}},                            // rounding goes to the last
        {"*,2*", 2, 300, {100, 200}},
        {" 10 , 50% ", 2, 200, {10, 100}},
        {"500,300", 3, 600, {500, 300, 0}},  // the fixed ones win; nothing left to share
        {"abc,10", 2, 100, {90, 10}},        // an unreadable entry shares like an empty one
        {"20", 1, 0, {20}},
        {"", 0, 100, {}},
    };
    // In "20,30%,20%" over 600, the fixed and percent entries take 20, 180 and 120, which is 320.
    // The two unnamed columns then share the remaining 280 as 140 each. In "*,2*" over 300, the
    // shares split 1:2 into 100 and 200.
    for (const Case& c : cases)
        EXPECT_EQ(
            rb::ResolveColumnWidths(QString::fromUtf8(c.columnWidths), c.columns, c.available),
            c.widths)
            << c.columnWidths << " over " << c.available;
}

TEST_F(ListboxTest, LaidOutFromItsRow) {
    EXPECT_EQ(list->ColumnCount(), 3);
    EXPECT_EQ(list->Heading(0), QStringLiteral(" "));
    EXPECT_EQ(list->Heading(2), QStringLiteral("im Ordner"));
    EXPECT_TRUE(list->HasHeading());
    EXPECT_TRUE(view->header()->isVisible());
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view->header()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list->LastIndex(), -1);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(list->ListCount(), 0);
}

TEST_F(ListboxTest, WidthsFollowTheListUntilTheUserSizesAColumn) {
    // The viewport is narrower than the list's 600 by the frame, and the widths are resolved
    // against the viewport's width.
    const int inner = view->viewport()->width();
    EXPECT_EQ(list->ColumnWidth(0), 20);
    // Integer division truncates here, as the resolver does, so 30% of an odd width drops the
    // fraction.
    EXPECT_EQ(list->ColumnWidth(1), inner * 30 / 100);
    EXPECT_EQ(list->ColumnWidth(0) + list->ColumnWidth(1) + list->ColumnWidth(2), inner);

    // Enough rows for a vertical scroll bar: the columns still fit without a horizontal one.
    AddRows(100);
    auto sum = [this] {
        return list->ColumnWidth(0) + list->ColumnWidth(1) + list->ColumnWidth(2);
    };
    // The scroll bar appears only after a layout pass, so the test waits for it instead of
    // checking at once. Once the bar shows, the viewport narrows and the columns must shrink to
    // fit it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sum() == view->viewport()->width(); })) << sum();

    // With the list locked on all sides, a window 200 wider makes the list 800 wide. The percent
    // column is then recomputed from the new viewport.
    w->TopWidget()->resize(w->TopWidget()->width() + 200, w->TopWidget()->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Width() == 800; })) << list->Width();
    EXPECT_EQ(list->ColumnWidth(1), view->viewport()->width() * 30 / 100);

    // Once a section has been sized by hand, its width stays at 77 when the window shrinks again.
    view->header()->resizeSection(1, 77);  // as a drag of the column border does
    w->TopWidget()->resize(w->TopWidget()->width() - 100, w->TopWidget()->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Width() == 700; })) << list->Width();
    EXPECT_EQ(list->ColumnWidth(1), 77);
}

TEST_F(ListboxTest, RowsHoldCellsTagsAndPictures) {
    const rb::FolderItemPtr item = rb::FolderItem::Make(QStringLiteral("/Applications/A.app"));
    const rb::PicturePtr icon = std::make_shared<rb::Picture>(16, 16);
    // Row 0 is added with an empty text. The text given to AddRow becomes cell 0 of its row, as
    // the check on row 1 shows.
    list->AddRow(QString());
    list->AddRow(QStringLiteral("first"));
    const int row = list->LastIndex();
    EXPECT_EQ(row, 1);
    EXPECT_EQ(list->ListCount(), 2);
    list->SetRowPicture(row, icon);
    list->SetCellTag(row, 0, QVariant::fromValue(item));
    list->SetRowTag(row, QVariant::fromValue(item));
    list->SetCell(row, 1, QStringLiteral("A"));
    list->SetCell(row, 2, QStringLiteral("/Applications"));

    EXPECT_EQ(list->Cell(row, 0), QStringLiteral("first"));
    EXPECT_EQ(list->Cell(row, 1), QStringLiteral("A"));
    EXPECT_EQ(list->CellTag(row, 0).value<rb::FolderItemPtr>(), item);
    // A cell with no tag set gives back an invalid QVariant rather than throwing.
    EXPECT_FALSE(list->CellTag(row, 1).isValid());
    EXPECT_EQ(list->RowTag(row).value<rb::FolderItemPtr>(), item);
    EXPECT_EQ(list->RowPicture(row), icon);
    EXPECT_FALSE(view->topLevelItem(row)->icon(0).isNull());
    // Row 0 has no picture set, so nullptr comes back.
    EXPECT_EQ(list->RowPicture(0), nullptr);

    // Row 2 is past the count of 2 and column 3 is past the count of 3. Negative indices throw as
    // well.
    for (auto bad : {std::pair{2, 0}, std::pair{-1, 0}, std::pair{0, 3}, std::pair{0, -1}})
        EXPECT_THROW(list->Cell(bad.first, bad.second), rb::OutOfBoundsException);
    EXPECT_THROW(list->RowTag(5), rb::OutOfBoundsException);
    // Out of range with two rows. Index -1 is accepted, as it clears the selection.
    EXPECT_THROW(list->SetListIndex(2), rb::OutOfBoundsException);

    list->DeleteAllRows();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->LastIndex(), -1);
}

// A clicked cell becomes Qt's current cell; the list shows its selection, and no focus frame
// around that cell or the list: the picture is the same with and without the focus.
TEST_F(ListboxTest, NoFocusRing) {
    AddRows(3);
    w->Show();
    // The window is made active so that setFocus can actually take effect before the two grabs are
    // compared.
    QApplication::setActiveWindow(w->TopWidget());
    view->setCurrentIndex(view->model()->index(1, 1));
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));
    const QImage focused = view->grab().toImage();
    view->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->hasFocus(); }));
    const QImage unfocused = view->grab().toImage();
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_TRUE(focused == unfocused);
}

TEST_F(ListboxTest, ChangeComesWithEveryChangeOfTheSelection) {
    AddRows(4);
    list->SetListIndex(2);
    // With rows 0 and 2 both selected, ListIndex is 0. Deselecting row 0 then brings it back to 2,
    // which gives the sequence 2, 0, 2, -1.
    list->SetSelected(0, true);  // several rows: the first selected one counts
    list->SetSelected(0, false);
    list->SetListIndex(-1);
    EXPECT_EQ(w->seen, (QList<int>{2, 0, 2, -1}));

    // Clicks of the user: a row, then another added with Ctrl.
    w->seen.clear();
    auto rowCentre = [this](int row) {
        return view->visualItemRect(view->topLevelItem(row)).center();
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(3));
    // Ctrl keeps row 3 selected and adds row 1. Row 1, as the lowest selected row, becomes the
    // ListIndex.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    EXPECT_EQ(w->seen, (QList<int>{3, 1}));
    EXPECT_TRUE(list->Selected(3));

    // Deleting selected rows changes the selection too; deleting unselected ones does not.
    w->seen.clear();
    // Rows 1 and 3 were selected, and deleting them raises exactly one Change, with -1.
    list->DeleteAllRows();
    EXPECT_EQ(w->seen, QList<int>{-1});
    AddRows(2);
    // The two new rows were never selected, so no further Change is added to the one already seen.
    list->DeleteAllRows();
    EXPECT_EQ(w->seen, QList<int>{-1});
}

TEST_F(ListboxTest, AWindowGoingWithRowsSelectedRaisesNoChange) {
    AddRows(3);
    list->SetListIndex(1);
    list->SetSelected(2, true);
    // Read from the file-level counter, because the window and its own counter are destroyed by
    // Close and the flush.
    const int before = changesEver;
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rb::OpenWindows().empty());
    EXPECT_EQ(changesEver, before);
}

TEST_F(ListboxTest, ALabelInsideTheListIsDrawnOverItsRows) {
    AddRows(10);
    rb::Label* label = w->InfoLabel();
    label->SetVisible(true);
    QWidget* content = w->Content();
    const QPoint inLabel(label->Left() + 5, label->Top() + 5);
    // childAt returns the topmost child at a point. Getting the label here shows that it sits
    // above the list, which it lies within, at 40,139 inside 20,119.
    QWidget* hit = content->childAt(inLabel);
    EXPECT_EQ(hit, label->Widget());

    // Drawn: the rows' pixels under the label differ once it shows.
    const QRect area(label->Left(), label->Top(), label->Width(), label->Height());
    const QImage with = content->grab(area).toImage();
    label->SetVisible(false);
    const QImage without = content->grab(area).toImage();
    EXPECT_NE(with, without);
}

TEST_F(ListboxTest, PlaceInsideRaisesAControlMadeBeforeTheList) {
    auto* early = new rb::Label();
    w->_AddControl(QStringLiteral("Early"), std::unique_ptr<rb::RectControl>(early));
    early->Widget()->setGeometry(30, 130, 100, 20);
    early->SetVisible(true);
    // Stacked under the list, the label is hidden there: the point 35,135 lies inside the list's
    // rectangle, which starts at 20,119.
    early->Widget()->stackUnder(list->Widget());
    EXPECT_NE(w->Content()->childAt(QPoint(35, 135)), early->Widget());
    rb::PlaceInside(*early, QStringLiteral("List"));
    EXPECT_EQ(w->Content()->childAt(QPoint(35, 135)), early->Widget());
    // The label made after the list stays above both.
    EXPECT_THROW(rb::PlaceInside(*early, QStringLiteral("Missing")), rb::NilObjectException);
}

}  // namespace
