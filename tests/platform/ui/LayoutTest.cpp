// Windows built from a layout table: the row's properties reach the control, events reach the
// window's member functions, and a row's setup runs last.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "platform/ui/Application.h"
#include "platform/ui/Layout.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"

namespace {

// One shared picture, so the test can compare Backdrop() with Dot() by pointer.
rb::PicturePtr Dot() {
    static const rb::PicturePtr picture = std::make_shared<rb::Picture>(2, 2);
    return picture;
}

// Given as the Note row's text in place of a literal; its result, "computed", becomes the
// control's text.
QString Computed() {
    return QStringLiteral("computed");
}

class TableWindow : public rb::Window {
  public:
    QStringList events;

    void Layout() override;
    void CreateControls() override;

    // Logs the name of the pushed button, giving "action Button".
    void Button_Action(rb::PushButton& b) { events << QStringLiteral("action ") + b.Name(); }
    // Open hands a RectControl; the handler takes its own class.
    void Title_Open(rb::Label& l) { events << QStringLiteral("open ") + l.Text(); }
    // Returns true; the test then expects the matching MouseUp as well.
    bool Pad_MouseDown(rb::Canvas&, int x, int y) {
        events << QStringLiteral("down %1,%2").arg(x).arg(y);
        return true;
    }
    void Pad_MouseUp(rb::Canvas&, int x, int y) {
        events << QStringLiteral("up %1,%2").arg(x).arg(y);
    }
};

// Setup of the Loud row: uppercases the laid-out text, so "quiet" becomes "QUIET".
void Shout(rb::Label& label) {
    label.SetText(label.Text().toUpper());
}

using enum rb::Flags;
namespace on = rb::on;

const rb::WindowProperties kWindow{.title = QStringLiteral("Table"), .width = 200, .height = 100};
// Size 17 becomes a pixel size of 17, italic is set, bold stays off, and AlignCenter becomes a
// horizontal centre at the top.
const rb::TextStyle kRed{
    .size = 17, .italic = true, .color = QColor(255, 0, 0), .align = rb::Label::AlignCenter};

// clang-format off
const rb::ControlRow kControls[] = {
    {"Title",  rb::Make<rb::Label>,       1,  2, 30, 40, "Grüße", kRed, Multiline | LockRight, nullptr,
     {on::Open<&TableWindow::Title_Open>}},
    {"Button", rb::Make<rb::PushButton>,  5,  6, 70, 20, "Push",  {}, Disabled, nullptr,
     {on::Action<&TableWindow::Button_Action>}},
    {"Pad",    rb::Make<rb::Canvas>,     10, 10, 20, 20, "",      {}, LockAll, Dot,
     {on::MouseDown<&TableWindow::Pad_MouseDown>, on::MouseUp<&TableWindow::Pad_MouseUp>}},
    {"Note",   rb::Make<rb::TextArea>,    0, 50, 90, 40, Computed, {}, Hidden | ReadOnly},
    {"Loud",   rb::Make<rb::Label>,       0, 90, 50, 10, "quiet", {}, {}, nullptr, {},
     rb::Setup<&Shout>},
};
// clang-format on

void TableWindow::Layout() {
    // Title "Table" and a size of 200 by 100, both checked in the first test.
    _SetProperties(kWindow);
}
void TableWindow::CreateControls() {
    AddControls(kControls);
}

class LayoutTest : public ::testing::Test {
  protected:
    // No window is built here; each test gets its window from ImplicitInstance.
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
    }
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Packs the control's position and size into a QRect, so a row's four numbers can be compared at
// once.
QRect Geometry(const rb::RectControl& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

TEST_F(LayoutTest, RowsBecomeControlsInOrderWithTheirProperties) {
    // Its controls are in place when ImplicitInstance returns.
    auto* w = rb::ImplicitInstance<TableWindow>();
    EXPECT_EQ(w->Title(), QStringLiteral("Table"));
    EXPECT_EQ(QSize(w->Width(), w->Height()), QSize(200, 100));
    // One control per row, in the order of kControls, checked against the row names.
    ASSERT_EQ(w->ControlCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->Control(i)->Name(), QString::fromUtf8(kControls[i].name));

    auto* title = w->ControlAs<rb::Label>(QStringLiteral("Title"));
    EXPECT_EQ(Geometry(*title), QRect(1, 2, 30, 40));
    EXPECT_EQ(title->Text(), QStringLiteral("Grüße"));
    const QFont font = title->Widget()->font();
    EXPECT_EQ(font.pixelSize(), 17);
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.bold());
    EXPECT_EQ(title->Widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(title->TextAlign(), rb::Label::AlignCenter);
    // The QLabel gets the horizontal alignment from TextAlign and keeps its text at the top.
    EXPECT_EQ(qobject_cast<QLabel*>(title->Widget())->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    // Of the four locks, Multiline | LockRight sets only LockRight.
    EXPECT_TRUE(title->LockRight);
    EXPECT_FALSE(title->LockLeft || title->LockTop || title->LockBottom);

    auto* button = w->ControlAs<rb::PushButton>(QStringLiteral("Button"));
    EXPECT_EQ(button->Caption(), QStringLiteral("Push"));
    EXPECT_FALSE(button->Enabled());
    EXPECT_TRUE(button->Visible());

    auto* pad = w->ControlAs<rb::Canvas>(QStringLiteral("Pad"));
    EXPECT_EQ(pad->Backdrop(), Dot());
    EXPECT_TRUE(pad->LockLeft && pad->LockTop && pad->LockRight && pad->LockBottom);

    auto* note = w->ControlAs<rb::TextArea>(QStringLiteral("Note"));
    EXPECT_EQ(note->Text(), QStringLiteral("computed"));
    EXPECT_TRUE(note->ReadOnly());
    // Hidden and ReadOnly both reach the control from one flags value.
    EXPECT_FALSE(note->Visible());

    // Setup runs after the properties, so it sees (and may change) the laid-out text.
    EXPECT_EQ(w->ControlAs<rb::Label>(QStringLiteral("Loud"))->Text(), QStringLiteral("QUIET"));
}

TEST_F(LayoutTest, EventsReachTheWindowsMemberFunctions) {
    auto* w = rb::ImplicitInstance<TableWindow>();
    // Open is raised once while the window is made, with the text already laid out.
    EXPECT_EQ(w->events, QStringList{QStringLiteral("open Grüße")});
    w->events.clear();

    auto* button = w->ControlAs<rb::PushButton>(QStringLiteral("Button"));
    button->SetEnabled(true);
    // The row's Disabled flag has to be lifted before Push reaches the handler.
    button->Push();
    QWidget* pad = w->ControlAs<rb::Canvas>(QStringLiteral("Pad"))->Widget();
    // The points are in the pad widget's own coordinates and reach the handlers unchanged.
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(w->events, (QStringList{QStringLiteral("action Button"), QStringLiteral("down 3,4"),
                                      QStringLiteral("up 5,6")}));
}

// A handler that takes another control class than the row makes gets no control: the event
// raises IllegalCastException (which the event dispatch reports).
class MismatchedWindow : public rb::Window {
  public:
    // Takes a PushButton, although the row it is bound to makes a Label.
    void Open_(rb::PushButton&) {}
    void CreateControls() override {
        static const rb::ControlRow rows[] = {
            {"Label",
             rb::Make<rb::Label>,
             0,
             0,
             10,
             10,
             "",
             {},
             {},
             nullptr,
             {rb::on::Open<&MismatchedWindow::Open_>}},
        };
        AddControls(rows);
    }
};

// Binding the mismatched handler does not throw; the cast is checked only when the event is
// raised, and then throws IllegalCastException.
TEST_F(LayoutTest, AHandlerForAnotherClassRaisesWhenTheEventComes) {
    auto* w = new MismatchedWindow();
    EXPECT_NO_THROW(w->CreateControls());
    auto* label = w->ControlAs<rb::Label>(QStringLiteral("Label"));
    EXPECT_THROW(label->OnOpen(*label), rb::IllegalCastException);
    // Deleted directly once the check is done.
    delete w;
}

}  // namespace
