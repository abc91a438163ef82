// The two scan windows as laid out: the texts the user reads, the list's columns, the
// controls in creation order and what is hidden or disabled before the scan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <iterator>
#include <tuple>

#include "mock/FakeServices.h"
#include "scans/Programme.h"
#include "scans/ScanRoot.h"
#include "scans/SystemExtensionsWindow.h"

namespace {

// What one scan window must show before any scan result arrives.
struct Expected {
    QString title;
    std::vector<const char*> controls;  // creation order; the query and the timer have no form
    std::vector<const char*> headings;
    // The list's column widths as one string, compared verbatim, for example "20,30%".
    QString widths;
    // The message is shown when nothing is found, and it holds a "\r" line break; line1 and line2
    // are the two label texts.
    QString message, line1, line2;
};

// Where each control stands and which window edges it keeps its distance to, in creation order;
// both windows alike, but for the name of the "?" canvas (the last row).
struct Place {
    const char* name;
    int left, top, width, height;
    // Whether the control keeps its distance to the left, top, right and bottom window edges when
    // the window is resized.
    bool lockLeft, lockTop, lockRight, lockBottom;
};
// clang-format off
const Place kPlaces[] = {
//   Name           Left  Top Width Height  Left   Top    Right  Bottom
    {"Canvas2",      166,  84,  308,   16,  false, false, false, false},
    {"List",          20, 119,  600,  355,  true,  true,  true,  true},
    {"InfoLabel",     40, 139,  514,   44,  true,  true,  false, false},
    {"StaticText1",   20, 518,  600,   20,  true,  false, true,  true},
    {"RevealButton", 488, 486,  132,   20,  false, false, true,  true},
    {"bar",           20, 486,  200,   20,  true,  false, false, true},
    {"Canvas1",        0,   0,  640,   58,  true,  true,  true,  false},  // its class locks it
    {"StaticText2",   20, 544,  600,   20,  true,  false, true,  true},
    {nullptr,        518, 547,   13,   13,  false, false, true,  true},
};
// clang-format on

template <class W>
void CheckPlaces(W* w, const char* questionMark) {
    // This assertion stops the check before kPlaces could be indexed past its nine rows.
    ASSERT_EQ(w->ControlCount(), static_cast<int>(std::size(kPlaces)));
    for (int i = 0; i < w->ControlCount(); ++i) {
        const Place& p = kPlaces[i];
        rb::RectControl* c = w->Control(i);
        // Each failure below is tagged with the name of the control being checked.
        SCOPED_TRACE(c->Name().toStdString());
        // The null name in the last row stands for the window's own "?" canvas, passed in as
        // questionMark.
        EXPECT_EQ(c->Name(), QString::fromLatin1(p.name != nullptr ? p.name : questionMark));
        EXPECT_EQ(QRect(c->Left(), c->Top(), c->Width(), c->Height()),
                  QRect(p.left, p.top, p.width, p.height));
        EXPECT_EQ(std::tuple(c->LockLeft, c->LockTop, c->LockRight, c->LockBottom),
                  std::tuple(p.lockLeft, p.lockTop, p.lockRight, p.lockBottom));
    }
    // The last control created must be a Canvas; dynamic_cast gives null for any other class, and
    // the assertion then ends the check.
    auto* help = dynamic_cast<rb::Canvas*>(w->Control(w->ControlCount() - 1));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->Event_MouseDown(3, 3)) << "pressed, it asks for the release";
    EXPECT_TRUE(help->OnMouseUp != nullptr);
}

// Size, control order, list setup, the label texts and what is hidden or disabled, all checked on
// a window opened over an empty root.
template <class W>
void CheckLayout(W* w, const Expected& e) {
    EXPECT_EQ(w->Title(), e.title);
    EXPECT_EQ(w->Width(), 640);
    EXPECT_EQ(w->Height(), 575);
    // The content can shrink to 640 by 400 while the window opens at 640 by 575.
    EXPECT_EQ(w->Content()->minimumSize(), QSize(640, 400));
    QStringList names;
    for (int i = 0; i < w->ControlCount(); ++i) names << w->Control(i)->Name();
    QStringList expectedNames;
    for (const char* name : e.controls) expectedNames << QString::fromLatin1(name);
    EXPECT_EQ(names, expectedNames);
    rb::Listbox* list = w->List();
    ASSERT_EQ(list->ColumnCount(), static_cast<int>(e.headings.size()));
    for (int c = 0; c < list->ColumnCount(); ++c)
        EXPECT_EQ(list->Heading(c), QString::fromLatin1(e.headings[static_cast<size_t>(c)]));
    EXPECT_TRUE(list->HasHeading());
    EXPECT_EQ(list->ColumnWidths(), e.widths);
    EXPECT_EQ(list->SelectionType(), 1);
    EXPECT_EQ(w->InfoLabel()->Text(), e.message);
    // The info message stays hidden until a scan ends without finding anything.
    EXPECT_FALSE(w->InfoLabel()->Visible());
    EXPECT_EQ(w->StaticText1()->Text(), e.line1);
    EXPECT_EQ(w->StaticText2()->Text(), e.line2);
    EXPECT_EQ(w->StaticText1()->TextAlign(), rb::Label::AlignCenter);
    // SetUp made the theme's WindowText white, so black here shows that each label sets its own
    // colour.
    for (rb::Label* label : {w->InfoLabel(), w->StaticText1(), w->StaticText2()})
        EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QColor(0, 0, 0))
            << label->Name().toStdString() << " is black whatever the theme";
    EXPECT_EQ(w->RevealButton()->Caption(), QStringLiteral("Im Finder zeigen"));
    // Reveal stays disabled until a row is selected.
    EXPECT_FALSE(w->RevealButton()->Enabled());
    EXPECT_EQ(w->Timer1()->Period(), 10);
}

class ScanLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        // The windows' services look at the empty temporary root instead of a real volume.
        layer.services.macRoot = root.Root();
        // A dark desktop theme: the labels must stay black all the same.
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
    }
    // Windows are closed and their deferred deletions flushed, so the next test's Instance()
    // builds a fresh window; the theme palette is then restored.
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setPalette(themePalette);
    }
    // A member initializer, so it runs when the fixture is built, before SetUp replaces the
    // palette.
    const QPalette themePalette = QApplication::palette();
    ScanRoot root;  // empty: the scans find nothing
    ServicesLayer layer;
};

TEST_F(ScanLayout, ApplicationScanWindow) {
    CheckLayout(
        Programme::Instance(),
        {QStringLiteral("Installierte Power-PC-Programme."),
         {"Canvas2", "List", "InfoLabel", "StaticText1", "RevealButton", "bar", "Canvas1",
          "StaticText2", "hRAM"},
         {" ", "Name", "im Ordner"},
         QStringLiteral("20,30%"),
         QStringLiteral("Auf Ihrem Mac wurden keine alten PPC-Programme gefunden, all Ihre\r"
                        "Software sollte unter Mavericks funktionieren"),
         QStringLiteral("Diese Programme werden nicht unter OS X 10.9 laufen."),
         QStringLiteral("Sie müssten eventuell Ersatz suchen.")});
    // The application window's "?" canvas is named hRAM; the extension window's, below, is named
    // hKEXT.
    CheckPlaces(Programme::Instance(), "hRAM");
}

TEST_F(ScanLayout, ExtensionScanWindow) {
    CheckLayout(SystemExtensionsWindow::Instance(),
                {QStringLiteral("Systemerweiterungen"),
                 {"Canvas2", "List", "InfoLabel", "StaticText1", "RevealButton", "bar", "Canvas1",
                  "StaticText2", "hKEXT"},
                 {" ", "Name", "Plattformen", "Pfad", "ID"},
                 QStringLiteral("20,30%,20%"),
                 QStringLiteral("Auf Ihrem Mac wurden keine 32-Bit-Erweiterungen gefunden, "
                                "Treiberprobleme\rsind unter Mavericks nicht zu erwarten."),
                 QStringLiteral("Diese Systemerweiterungen werden nicht unter OS X 10.9 laufen."),
                 QStringLiteral("Sie müssten eventuell Ersatz suchen.")});
    CheckPlaces(SystemExtensionsWindow::Instance(), "hKEXT");
}

}  // namespace
