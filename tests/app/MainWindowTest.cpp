// The main window as built: controls, window properties, menu bar, quitting, and the header
// and lettering canvases.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <typeindex>

#include "app/MenuBar1.h"
#include "app/support/AppTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/Pictures.h"
#include "shell/Settings.h"

namespace {

// The main window before its readiness tests have written anything.
class UntestedMainWindow : public MainWindow {
  public:
    void Test() override {}
};

// Packs a control's left, top, width and height into one QRect, so a whole placement compares in a
// single EXPECT_EQ.
QRect Geometry(const rb::RectControl& c) {
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

// Builds the expected picture: the composited image, smooth-scaled into a transparent
// premultiplied ARGB image of `size`. Canvas renders must match this image exactly, so a different
// scaling mode fails the comparison.
QImage Scaled(const rb::Picture& picture, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), picture.Composited());
    return image;
}

// True only if every pixel's alpha is 0; an image with no pixels also counts as transparent.
bool Transparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

class MainWindowTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // Every test in this suite works on this one main window; the ASSERT ends SetUp if none
        // was made.
        w = rb::ImplicitInstance<UntestedMainWindow>();
        ASSERT_NE(w, nullptr);
    }
    UntestedMainWindow* w = nullptr;
};

// ---- controls ----

struct ControlClass {
    const char* name;
    std::type_index type;
};

// clang-format off
const ControlClass kCreationOrder[] = {
    {"Canvas3", typeid(SchriftKVCanvas)},   {"StaticText1", typeid(rb::Label)},
    {"Canvas1", typeid(BrisantheCanvas)},   {"PushButton1", typeid(rb::PushButton)},
    {"oCPU", typeid(AmpelCanvas)},          {"oRAM", typeid(AmpelCanvas)},
    {"oHD", typeid(AmpelCanvas)},           {"oVRAM", typeid(AmpelCanvas)},
    {"oCL", typeid(AmpelCanvas)},           {"o64", typeid(AmpelCanvas)},
    {"Canvas2", typeid(rb::Canvas)},        {"StaticText2", typeid(rb::Label)},
    {"StaticText22", typeid(rb::Label)},    {"StaticText24", typeid(rb::Label)},
    {"StaticText25", typeid(rb::Label)},    {"StaticText26", typeid(rb::Label)},
    {"StaticText27", typeid(rb::Label)},    {"StaticText28", typeid(rb::Label)},
    {"StaticText29", typeid(rb::Label)},    {"StaticText30", typeid(rb::Label)},
    {"StaticText31", typeid(rb::Label)},    {"StaticText32", typeid(rb::Label)},
    {"StaticText33", typeid(rb::Label)},    {"StaticText34", typeid(rb::Label)},
    {"StaticText35", typeid(rb::Label)},    {"iCPU", typeid(rb::Label)},
    {"iRAM", typeid(rb::Label)},            {"iHD", typeid(rb::Label)},
    {"iVRAM", typeid(rb::Label)},           {"iOpenCL", typeid(rb::Label)},
    {"i64bit", typeid(rb::Label)},          {"StaticText36", typeid(rb::Label)},
    {"hCPU", typeid(rb::Canvas)},           {"hRAM", typeid(rb::Canvas)},
    {"hHD", typeid(rb::Canvas)},            {"hVRAM", typeid(rb::Canvas)},
    {"hOpenCL", typeid(rb::Canvas)},        {"h64", typeid(rb::Canvas)},
    {"oOS", typeid(AmpelCanvas)},           {"StaticText37", typeid(rb::Label)},
    {"StaticText38", typeid(rb::Label)},    {"iOS", typeid(rb::Label)},
    {"hOS", typeid(rb::Canvas)},            {"oAppStore", typeid(AmpelCanvas)},
    {"StaticText39", typeid(rb::Label)},    {"StaticText40", typeid(rb::Label)},
    {"iAppStore", typeid(rb::Label)},       {"hAppStore", typeid(rb::Canvas)},
    {"StaticText11", typeid(rb::Label)},    {"oModell", typeid(AmpelCanvas)},
    {"StaticText291", typeid(rb::Label)},   {"iModell", typeid(rb::Label)},
    {"hModell", typeid(rb::Canvas)},        {"PushButton2", typeid(rb::PushButton)},
    {"PushButton3", typeid(rb::PushButton)},
};
// clang-format on

TEST_F(MainWindowTest, ControlsAreCreatedInOrderWithTheirClasses) {
    // The table below has 55 rows. This guard makes sure Control(i) and kCreationOrder[i] both
    // exist for each i that the loop reaches.
    ASSERT_EQ(w->ControlCount(), 55);
    for (int i = 0; i < 55; ++i) {
        const rb::RectControl& c = *w->Control(i);
        EXPECT_EQ(c.Name(), QString::fromUtf8(kCreationOrder[i].name)) << i;
        // typeid of a reference to a polymorphic control gives its dynamic type. A bar made as a
        // plain rb::Canvas, or a subclass where rb::Label is expected, fails the comparison.
        EXPECT_EQ(std::type_index(typeid(c)), kCreationOrder[i].type) << kCreationOrder[i].name;
        EXPECT_EQ(c.Window(), w);
        // Every main-window control starts visible and enabled, unlike the hidden page labels of
        // the explanation window.
        EXPECT_TRUE(c.Visible());
        EXPECT_TRUE(c.Enabled());
    }
}

// Member-function pointers let one table row name all five controls of a criterion; each is called
// as (w->*pointer)().
struct RowLayout {
    const char* title;
    const char* requirement;
    rb::Label* (MainWindow::*titleLabel)() const;
    rb::Label* (MainWindow::*requirementLabel)() const;
    rb::Label* (MainWindow::*value)() const;
    AmpelCanvas* (MainWindow::*bar)() const;
    rb::Canvas* (MainWindow::*help)() const;
};

// clang-format off
const RowLayout kRowsTopDown[] = {
    {"Mac Modell", "Neueres", &MainWindow::StaticText11, &MainWindow::StaticText291,
     &MainWindow::iModell, &MainWindow::oModell, &MainWindow::hModell},
    {"CPU", "Intel", &MainWindow::StaticText1, &MainWindow::StaticText29,
     &MainWindow::iCPU, &MainWindow::oCPU, &MainWindow::hCPU},
    {"RAM (Arbeitsspeicher)", "2,0 GB", &MainWindow::StaticText22, &MainWindow::StaticText30,
     &MainWindow::iRAM, &MainWindow::oRAM, &MainWindow::hRAM},
    {"Festplatte", "10 GB", &MainWindow::StaticText24, &MainWindow::StaticText31,
     &MainWindow::iHD, &MainWindow::oHD, &MainWindow::hHD},
    {"Video-RAM", "64 MB", &MainWindow::StaticText25, &MainWindow::StaticText32,
     &MainWindow::iVRAM, &MainWindow::oVRAM, &MainWindow::hVRAM},
    {"OpenCL GPU", "Empfohlen", &MainWindow::StaticText26, &MainWindow::StaticText33,
     &MainWindow::iOpenCL, &MainWindow::oCL, &MainWindow::hOpenCL},
    {"64-Bit-Modus", "Benötigt", &MainWindow::StaticText27, &MainWindow::StaticText34,
     &MainWindow::i64bit, &MainWindow::o64, &MainWindow::h64},
    {"OS X Version", "10.6.6", &MainWindow::StaticText37, &MainWindow::StaticText38,
     &MainWindow::iOS, &MainWindow::oOS, &MainWindow::hOS},
    {"App Store", "Benötigt", &MainWindow::StaticText39, &MainWindow::StaticText40,
     &MainWindow::iAppStore, &MainWindow::oAppStore, &MainWindow::hAppStore},
};
// clang-format on

TEST_F(MainWindowTest, RowsReadTopDownAndStartEmpty) {
    // Fetched once and compared by pointer below. Load returns the cached picture while the
    // executable stays the same, so every help canvas must hold this very object.
    const rb::PicturePtr help = button_fragezeichen();
    ASSERT_NE(help, nullptr);
    for (int i = 0; i < 9; ++i) {
        const RowLayout& r = kRowsTopDown[i];
        SCOPED_TRACE(r.title);
        // Rows are 32 pixels apart from 149. Row 0 ("Mac Modell") is at 149 and row 8 ("App
        // Store") is at 149 + 256 = 405. That row ends at 425, above the buttons at 437.
        const int top = 149 + 32 * i;
        const rb::Label* title = (w->*r.titleLabel)();
        const rb::Label* requirement = (w->*r.requirementLabel)();
        const rb::Label* value = (w->*r.value)();
        AmpelCanvas* bar = (w->*r.bar)();
        const rb::Canvas* button = (w->*r.help)();

        EXPECT_EQ(title->Text(), QString::fromUtf8(r.title));
        EXPECT_EQ(requirement->Text(), QString::fromUtf8(r.requirement));
        EXPECT_EQ(value->Text(), QStringLiteral("?"));
        EXPECT_EQ(Geometry(*title), QRect(42, top, 150, 20));
        EXPECT_EQ(Geometry(*requirement), QRect(204, top, 100, 20));
        EXPECT_EQ(Geometry(*value), QRect(316, top, 100, 20));
        // The bar runs from top + 1, 18 high, inside the 20-pixel label band. The help icon runs
        // from top + 3, 13 high: for row 0 that is 152 to 165, centred on the label's line.
        EXPECT_EQ(Geometry(*bar), QRect(424, top + 1, 133, 18));
        EXPECT_EQ(Geometry(*button), QRect(600, top + 3, 13, 13));

        // The red design picture never shows: the bar is empty until a test sets it.
        EXPECT_EQ(bar->Backdrop(), nullptr);
        // Both the backdrop and the image are null, so the bar paints nothing until a readiness
        // test sets it.
        EXPECT_EQ(bar->Image(), nullptr);
        EXPECT_TRUE(Transparent(bar->Render()));
        EXPECT_EQ(button->Backdrop(), help);
    }
}

TEST_F(MainWindowTest, ColumnTitlesAreWhiteBoldOverTheGreyBar) {
    // Grauer_Balken is cached, so the two calls return the same pointer and the backdrop
    // comparison is by identity. Its mask already holds Grauer_Balken_alpha, drawn in once at
    // load.
    ASSERT_NE(Grauer_Balken(), nullptr);
    EXPECT_EQ(w->Canvas2()->Backdrop(), Grauer_Balken());
    // The bar spans 31 to 613, the same right edge as PushButton2 (426 + 187). The column titles
    // start at 42, 204, 316 and 424, like the row columns.
    EXPECT_EQ(Geometry(*w->Canvas2()), QRect(31, 118, 582, 19));

    struct Title {
        rb::Label* (MainWindow::*label)() const;
        QRect geometry;
        const char* text;
    };
    const Title titles[] = {
        {&MainWindow::StaticText2, {42, 117, 150, 20}, "Komponente"},
        {&MainWindow::StaticText28, {204, 118, 100, 20}, "Benötigt"},
        {&MainWindow::StaticText35, {316, 118, 100, 20}, "Vorhanden"},
        {&MainWindow::StaticText36, {424, 117, 100, 20}, "Kompatibel"},
    };
    // Collects the four title labels, so the loop below can tell white bold titles from the grey
    // labels.
    std::vector<const rb::Label*> white;
    for (const Title& t : titles) {
        const rb::Label* label = (w->*t.label)();
        white.push_back(label);
        EXPECT_EQ(label->Text(), QString::fromUtf8(t.text));
        EXPECT_EQ(Geometry(*label), t.geometry);
    }
    // Every other label is grey and regular.
    for (int i = 0; i < w->ControlCount(); ++i) {
        const auto* label = dynamic_cast<const rb::Label*>(w->Control(i));
        if (label == nullptr) continue;
        SCOPED_TRACE(label->Name().toStdString());
        // Colour and weight are read from the Qt widget, which is what is actually drawn, rather
        // than from the layout data.
        const auto* qlabel = static_cast<const QLabel*>(label->Widget());
        const bool isTitle = std::find(white.begin(), white.end(), label) != white.end();
        // 0x4C is 76, the grey the explanation window's styles also use.
        EXPECT_EQ(qlabel->palette().color(QPalette::WindowText),
                  isTitle ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x4C, 0x4C, 0x4C));
        EXPECT_EQ(qlabel->font().bold(), isTitle);
    }
}

TEST_F(MainWindowTest, HeaderLetteringAndButtonsSitInPlace) {
    EXPECT_EQ(Geometry(*w->Canvas1()), QRect(0, 0, 640, 58));
    EXPECT_EQ(w->Canvas1()->Backdrop(), nullptr);
    EXPECT_EQ(Geometry(*w->Canvas3()), QRect(168, 83, 304, 16));
    // 168 * 2 + 304 = 640: equal margins left and right.
    EXPECT_EQ(w->Canvas3()->Left() * 2 + w->Canvas3()->Width(), 640) << "centred";

    std::vector<rb::PushButton*> buttons = {w->PushButton1(), w->PushButton2(), w->PushButton3()};
    // Sorting by left checks the captions left to right whatever the buttons' numbers. The
    // geometry checks below then pin which button is which.
    std::sort(buttons.begin(), buttons.end(), [](const rb::PushButton* a, const rb::PushButton* b) {
        return a->Left() < b->Left();
    });
    const QStringList expected = {QStringLiteral("PPC-Programme suchen"),
                                  QStringLiteral("Extensions suchen"),
                                  QStringLiteral("Fehler melden")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->Caption(), expected[i]);
        EXPECT_EQ(buttons[i]->Top(), 437);
        EXPECT_EQ(buttons[i]->Height(), 20);
    }
    // Spacing traced: PushButton1 ends at 229, and PushButton3 starts 12 pixels later at 241.
    // PushButton3 ends at 414, and PushButton2 starts 12 later at 426.
    EXPECT_EQ(Geometry(*w->PushButton1()), QRect(42, 437, 187, 20));
    EXPECT_EQ(Geometry(*w->PushButton3()), QRect(241, 437, 173, 20));
    EXPECT_EQ(Geometry(*w->PushButton2()), QRect(426, 437, 187, 20));
}

// ---- the window ----

TEST_F(MainWindowTest, WindowHasFixedContentSize) {
    EXPECT_EQ(w->Title(), QStringLiteral("Kelvaro"));
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Width(), 640);
    EXPECT_EQ(w->Height(), 477);
    EXPECT_NE(w->QtMenuBar(), nullptr);

    const Qt::WindowFlags flags = w->TopWidget()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    // Close and minimise but no maximise, consistent with the fixed size checked below.
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    // After a 900×700 request and processed events, the content stays 640×477 and the header stays
    // put.
    w->TopWidget()->resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Width(), 640);
    EXPECT_EQ(w->Height(), 477);
    EXPECT_EQ(Geometry(*w->Canvas1()), QRect(0, 0, 640, 58));
}

// ---- menu ----

TEST_F(MainWindowTest, MenuBarIsTheSingleInstance) {
    MenuBar1* bar = MenuBar1::Instance();
    EXPECT_EQ(MenuBar1::Instance(), bar);
    EXPECT_EQ(w->GetMenuBar(), bar);
    // The window already fetched the bar, and a count of 2 shows that fetching it again did not
    // add a second copy of the menus.
    ASSERT_EQ(bar->Count(), 2) << "menus built once";
}

struct MenuEntry {
    const char* name;
    const char* text;
    const char* shortcut;
    std::type_index type;
};

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
    // clang-format off
    const std::vector<std::pair<MenuEntry, std::vector<MenuEntry>>> menus = {
        {{"FileMenu", "Ablage", "", typeid(rb::MenuItem)}, {
            {"AppleAbout",  "Über Kelvaro...",               "",      typeid(rb::AppleMenuItem)},
            {"AboutUpdate", "Nach Aktualisierung suchen...", "",      typeid(rb::AppleMenuItem)},
            {"FileClose",   "Schließen",                     "Cmd+W", typeid(rb::MenuItem)},
            {"FileQuit",    "E&xit",                         "Cmd+Q", typeid(rb::QuitMenuItem)}}},
        {{"BearbeitenMenu", "Bearbeiten", "", typeid(rb::MenuItem)}, {
            {"EditUndo",           "Rückgängig",      "Cmd+Z", typeid(rb::MenuItem)},
            {"UntitledSeparator0", "-",               "",      typeid(rb::MenuItem)},
            {"EditCut",            "Ausschneiden",    "Cmd+X", typeid(rb::MenuItem)},
            {"EditCopy",           "Kopieren",        "Cmd+C", typeid(rb::MenuItem)},
            {"EditPaste",          "Einfügen",        "Cmd+V", typeid(rb::MenuItem)},
            {"EditClear",          "Löschen",         "",      typeid(rb::MenuItem)},
            {"UntitledSeparator1", "-",               "",      typeid(rb::MenuItem)},
            {"EditSelectAll",      "Alles auswählen", "Cmd+A", typeid(rb::MenuItem)}}},
    };
    // clang-format on
    auto check = [](const rb::MenuItem& item, const MenuEntry& e) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(item.Name, QString::fromUtf8(e.name));
        EXPECT_EQ(item.Text, QString::fromUtf8(e.text));
        // Shortcuts are stored in Cmd+ form; the Qt side gets Ctrl+, as checked for FileClose
        // below.
        EXPECT_EQ(item.KeyboardShortcut, QString::fromUtf8(e.shortcut));
        EXPECT_EQ(std::type_index(typeid(item)), e.type);
        // Every menu and item is expected to enable itself.
        EXPECT_TRUE(item.AutoEnable);
    };
    const rb::MenuBar* bar = w->GetMenuBar();
    ASSERT_EQ(bar->Count(), static_cast<int>(menus.size()));
    for (size_t m = 0; m < menus.size(); ++m) {
        const rb::MenuItem& menu = *bar->Item(static_cast<int>(m));
        check(menu, menus[m].first);
        ASSERT_EQ(menu.Count(), static_cast<int>(menus[m].second.size()));
        for (size_t i = 0; i < menus[m].second.size(); ++i)
            check(*menu.Item(static_cast<int>(i)), menus[m].second[i]);
    }
}

TEST_F(MainWindowTest, MenuItemAccessorsReturnTypedItems) {
    rb::QuitMenuItem* quit = w->FileQuit();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->Text, QStringLiteral("E&xit"));
    EXPECT_EQ(w->AppleAbout()->Name, QStringLiteral("AppleAbout"));
    EXPECT_EQ(w->FileClose()->KeyboardShortcut, QStringLiteral("Cmd+W"));
    EXPECT_EQ(w->EditUndo()->Text, QStringLiteral("Rückgängig"));

    // Cmd+W reaches the Qt menu as Ctrl+W.
    auto* close = w->QtMenuBar()->findChild<QAction*>(QStringLiteral("FileClose"));
    ASSERT_NE(close, nullptr);
    // The Qt action keeps the item's name as its objectName, which is how findChild finds it.
    EXPECT_EQ(close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
}

struct QuitWay {
    const char* name;
    std::function<void(rb::Window&)> act;
};

// Lets gtest print a parameter by its name; a std::function has no readable form of its own.
void PrintTo(const QuitWay& q, std::ostream* os) {
    *os << q.name;
}

class QuitTest : public MainWindowTest, public ::testing::WithParamInterface<QuitWay> {};

// A window open beside the main window (a scan window, say), noting its Close event.
class BesideWindow : public rb::Window {
  public:
    bool closed = false;
    // Set only when the Close event reaches this window, so the test sees whether quitting closed
    // it.
    void Event_Close() override { closed = true; }
};

// The other windows close with the main window, at once: a scan walking in one of them stops
// then, not when the event loop is left.
TEST_P(QuitTest, QuitsWithZero) {
    // Opened before quitting, so it is still open when the main window goes; being a second
    // window, it shows that quitting reaches beyond the main window.
    auto* beside = rb::ImplicitInstance<BesideWindow>();
    ASSERT_FALSE(rb::Quitting());
    // Each of the three ways runs while the event loop keeps going. Quitting and the Close event
    // must both have happened by the time the call returns.
    GetParam().act(*w);
    EXPECT_TRUE(rb::Quitting());
    EXPECT_TRUE(beside->closed);
    // The run ends with exit code 0 whichever way was used.
    EXPECT_EQ(rb::RuntimeExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitTest,
    ::testing::Values(
        QuitWay{
            "FileCloseCommand",
            [](rb::Window& win) { EXPECT_TRUE(win.DoMenuCommand(QStringLiteral("FileClose"))); }},
        QuitWay{"FileCloseMenuAction",
                [](rb::Window& win) {
                    // Triggers the Qt action directly, skipping DoMenuCommand, so the path from
                    // the Qt menu to the handler is covered too.
                    win.QtMenuBar()->findChild<QAction*>(QStringLiteral("FileClose"))->trigger();
                }},
        QuitWay{"CloseWindow", [](rb::Window& win) { win.Close(); }}),
    apptest::ByName());

// ---- header and lettering ----

struct Lettering {
    const char* name;
    double factor;
    bool large;
};

void PrintTo(const Lettering& l, std::ostream* os) {
    *os << l.name;
}

class LetteringTest : public MainWindowTest, public ::testing::WithParamInterface<Lettering> {};

TEST_P(LetteringTest, PicksPictureByScaleFactor) {
    const Lettering& l = GetParam();
    const rb::PicturePtr small = SchriftKVK();
    const rb::PicturePtr large = SchriftKVG();
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    const QSize size(304, 16);
    // Without this check, a canvas that always drew one picture could pass for some scale factors
    // by accident.
    ASSERT_NE(Scaled(*small, size), Scaled(*large, size)) << "the two pictures must differ";

    // Set before rendering, so the canvas reads it at paint time. The table puts the switch above
    // 1.0: 1.25 and 2.0 take SchriftKVG, while 1.0, 0.5 and NaN take SchriftKVK.
    services.backingScaleFactor = l.factor;
    SchriftKVCanvas* canvas = w->Canvas3();
    // The lettering is painted, not set as a backdrop, so the backdrop stays null.
    EXPECT_EQ(canvas->Backdrop(), nullptr);
    EXPECT_EQ(canvas->Render(), Scaled(l.large ? *large : *small, size));
}

INSTANTIATE_TEST_SUITE_P(
    Factors, LetteringTest,
    ::testing::Values(Lettering{"Standard", 1.0, false}, Lettering{"Retina", 2.0, true},
                      Lettering{"JustAbove", 1.25, true}, Lettering{"Below", 0.5, false},
                      Lettering{"NotANumber", std::numeric_limits<double>::quiet_NaN(), false}),
    apptest::ByName());

// A resizable window with only a header, as the scan windows have.
class WideWindow : public rb::Window {
  public:
    // minWidth 640 keeps the window at least as wide as the header picture is drawn; resizeable
    // lets the test widen it.
    void Layout() override {
        rb::WindowProperties p;
        p.width = 640;
        p.height = 100;
        p.minWidth = 640;
        p.minHeight = 100;
        p.resizeable = true;
        p.title = QStringLiteral("wide");
        _SetProperties(p);
    }
    void CreateControls() override {
        // The control is added first and then given its backdrop and size. props sets only width
        // and height, so the header sits at 0, 0.
        auto* header = _AddControl(QStringLiteral("Canvas1"), std::make_unique<BrisantheCanvas>());
        rb::Cast<rb::Canvas>(header)->SetBackdrop(mavericks_header_grafik_1280x116_v1());
        rb::ControlSpec props;
        props.width = 640;
        props.height = 58;
        header->_SetProperties(props);
    }
};

TEST_F(MainWindowTest, WidenedHeaderIsBlackBeyondThePicture) {
    const rb::PicturePtr picture = mavericks_header_grafik_1280x116_v1();
    ASSERT_NE(picture, nullptr);
    WideWindow* wide = rb::ImplicitInstance<WideWindow>();
    auto* header = wide->ControlAs<BrisantheCanvas>(QStringLiteral("Canvas1"));
    // Locked left, top and right but not bottom: the header stretches with the width and keeps its
    // 58-pixel height.
    EXPECT_TRUE(header->LockLeft && header->LockTop && header->LockRight);
    EXPECT_FALSE(header->LockBottom);

    wide->TopWidget()->resize(900, 100);
    // The resize reaches the header through Qt's events, so the test processes events until the
    // width is 900, for at most 5000 ms.
    const QDeadlineTimer deadline(5000);
    while (header->Width() != 900 && !deadline.hasExpired()) QCoreApplication::processEvents();
    ASSERT_EQ(header->Width(), 900);
    ASSERT_EQ(header->Height(), 58);

    const QImage shown = header->Render();
    // The first 640 columns equal the picture scaled to 640×58, so widening does not stretch the
    // picture.
    EXPECT_EQ(shown.copy(0, 0, 640, 58), Scaled(*picture, QSize(640, 58)));
    // Columns 640 to 899 are black, the fill shown beyond the picture.
    for (int y = 0; y < 58; ++y)
        for (int x = 640; x < 900; ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
}

// A missing picture must not fail every repaint (each failure would open the crash
// reporter): the header keeps its black fill, the lettering draws nothing.
TEST_F(MainWindowTest, MissingHeaderAndLetteringPicturesPaintQuietly) {
    apptest::BundleFixture bare(
        apptest::BundleFixture::Options{.pictures = false, .updater = false});
    // The changed executable path makes Load see a different executable: each item drops its
    // cached picture and looks in a bundle without pictures.
    services.executablePath = bare.ExecutablePath();
    WideWindow* wide = rb::ImplicitInstance<WideWindow>();
    auto* header = wide->ControlAs<BrisantheCanvas>(QStringLiteral("Canvas1"));
    // Widened to 700, so pixel 650 lies past the 640-pixel picture area.
    header->SetWidth(700);
    const QImage shown = header->Render();
    EXPECT_EQ(shown.pixel(650, 10), qRgb(0, 0, 0));
    // Where the picture would be, the header draws nothing: alpha 0. Past it, the black fill
    // remains.
    EXPECT_EQ(qAlpha(shown.pixel(10, 10)), 0);
    const QImage lettering = w->Canvas3()->Render();
    EXPECT_EQ(qAlpha(lettering.pixel(5, 5)), 0);
    // No unhandled exception was logged and no message box appeared.
    EXPECT_EQ(LogCount(QStringLiteral("App.UnhandledException")), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, HeaderClickOpensHomePageWhereverReleased) {
    QWidget* header = w->Canvas1()->Widget();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(urls.isEmpty()) << "opens on release";
    // Released at 700, 300, outside the 640×58 header, and the home page still opens.
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(700, 300));
    EXPECT_EQ(urls, QStringList{settings::HomePageURL()});

    // The lettering takes no clicks.
    QWidget* lettering = w->Canvas3()->Widget();
    // A click on the lettering adds nothing to urls; the count stays at the header's single open.
    QTest::mouseClick(lettering, Qt::LeftButton);
    EXPECT_EQ(urls.size(), 1);
}

}  // namespace
