// The explanation window: one page at a time at one place, fresh layout after closing, and
// page texts that read as intended and fit their labels.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "InfoTestSupport.h"
#include "shell/InfoWindow.h"

using namespace Qt::StringLiterals;

namespace {

using ShowMethod = void (InfoWindow::*)();

// A paragraph's opening words; `whole` when they are the entire paragraph.
struct Para {
    // Compared as a prefix of the paragraph, or exactly when whole is set.
    const char* words;
    bool whole = false;
};

// The shared opening of the red and yellow paragraphs; the 64-bit page words its red paragraph
// differently, so that one is written out in place.
constexpr const char* kRed = "Wenn Sie hier eine rote Ampel bekommen,";
constexpr const char* kYellow = "Wenn Sie hier eine gelbe Ampel bekommen,";

// One explanation page: key names its labels (title u+key, text i+key), show is the InfoWindow
// member that displays it, and title and paragraphs are the texts expected.
struct Page {
    const char* key;
    ShowMethod show;
    const char* title;
    std::vector<Para> paragraphs;
};

// Order matters: NextPage wraps from KEXT back to CPU, and the closing test uses index 1 as the
// RAM page.
const std::vector<Page> kPages = {
    {"CPU",
     &InfoWindow::ShowCPU,
     "CPU",
     {{"Für OS X 10.9 Mavericks ist ein Mac mit"}, {kRed}, {kYellow}}},
    {"RAM",
     &InfoWindow::ShowRAM,
     "RAM (Arbeitsspeicher)",
     {{"Apple schreibt mindestens zwei Gigabyte Arbeitsspeicher (RAM)"}, {kRed}, {kYellow}}},
    {"HD",
     &InfoWindow::ShowHD,
     "Festplatte",
     {{"Mindestens zehn Gigabyte freien Festplattenplatz"}, {kRed}, {kYellow}}},
    {"VRAM",
     &InfoWindow::ShowVRAM,
     "Video-RAM",
     {{"Apple macht keine Vorgaben zum Videospeicher."}, {kRed}, {kYellow}}},
    {"OpenCL",
     &InfoWindow::ShowOpenCL,
     "OpenCL GPU",
     {{"OpenCL ist eine Technologie in Mavericks,"}, {kYellow}}},
    {"64",
     &InfoWindow::Show64,
     "64-Bit-Modus",
     {{"Der 64-Bit-Modus aktueller Intel-CPUs"}, {"Wenn Sie hier eine rote Ampel sehen,"}}},
    {"Rosetta",
     &InfoWindow::ShowRosetta,
     "PPC-Programme suchen",
     {{"Mavericks läuft ausschließlich auf Intel-Macs. Ältere Power-PC-Programme "
       "funktionieren nicht.",
       true},
      {"Überprüfen Sie hier Ihren Mac auf Power-PC-Programme."}}},
    {"AppStore",
     &InfoWindow::ShowAppStore,
     "App Store",
     {{"Zur Installation von Mavericks brauchen Sie den Mac App Store. ", true},
      {"Bitte installieren Sie zuerst OS X 10.6.6 oder neuer."},
      {kRed}}},
    {"OS",
     &InfoWindow::ShowOS,
     "OS X Version",
     {{"Vor der Installation von OS X 10.9 Mavericks"}, {kRed}}},
    {"Modell",
     &InfoWindow::ShowModell,
     "Mac Modell",
     {{"Bestimmte Mac-Modelle werden nicht mehr von Apple unterstützt."}, {kRed}}},
    {"KEXT",
     &InfoWindow::ShowKEXT,
     "Extensions suchen",
     {{"32-Bit-System-Erweiterungen funktionieren unter Mavericks nicht mehr.", true},
      {"Überprüfen Sie hier Ihren Mac auf 32-Bit-System-Erweiterungen."}}},
};

// Where each label stands in a window just made: the layout data, with the labels laid out
// beyond the right edge already moved in by their Open handlers.
struct Place {
    const char* name;
    int left, top;
};
// 22 labels, a title and a text for each of the 11 pages; several share a place (uCPU and uModell
// at 45,96, uRAM and u64 at 45,300). VisibleLabels walks only this list, so a label left out here
// is never reported.
constexpr Place kFreshPlaces[] = {
    {"uCPU", 45, 96},      {"iCPU", 20, 128},     {"uRAM", 45, 300},      {"iRAM", 20, 332},
    {"uHD", 45, 484},      {"iHD", 20, 516},      {"uVRAM", 45, 681},     {"iVRAM", 20, 713},
    {"iOpenCL", 20, 881},  {"uOpenCL", 45, 849},  {"i64", 20, 332},       {"u64", 45, 300},
    {"uRosetta", 45, 484}, {"iRosetta", 20, 516}, {"iAppStore", 20, 713}, {"uAppStore", 45, 681},
    {"uOS", 45, 865},      {"iOS", 20, 897},      {"iModell", 20, 128},   {"uModell", 45, 96},
    {"iKEXT", 20, 1037},   {"uKEXT", 45, 1005},
};

// The literals hold UTF-8 (umlauts in the titles and paragraphs), so they go through fromUtf8.
QString Q(const char* s) {
    return QString::fromUtf8(s);
}
QString TitleName(const Page& p) {
    return u"u"_s + Q(p.key);
}
QString TextName(const Page& p) {
    return u"i"_s + Q(p.key);
}

// Callers dereference the result at once, so every name passed in must be a label of the window.
rb::Label* LabelOf(const InfoWindow& w, const QString& name) {
    return w.ControlAs<rb::Label>(name);
}

// The names of the labels whose Visible flag is on, sorted and joined by blanks.
std::string VisibleLabels(const InfoWindow& w) {
    QStringList shown;
    for (const Place& place : kFreshPlaces) {
        if (LabelOf(w, Q(place.name))->Visible()) shown << Q(place.name);
    }
    // Sorting makes the result independent of kFreshPlaces' order; 'i' sorts before 'u', which
    // PairOf relies on.
    shown.sort();
    return shown.join(u' ').toStdString();
}

// A page's two labels as VisibleLabels names them.
std::string PairOf(const Page& p) {
    // Text name first to match the sorted order, e.g. the RAM page gives "iRAM uRAM".
    return (TextName(p) + u' ' + TitleName(p)).toStdString();
}

// A window from Instance() that has not been shown yet: hidden, 24 controls, and every label
// hidden at its layout place.
void ExpectFreshWindow(const InfoWindow& w) {
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.ControlCount(), 24);
    for (const Place& place : kFreshPlaces) {
        SCOPED_TRACE(place.name);
        const rb::Label* label = LabelOf(w, Q(place.name));
        EXPECT_FALSE(label->Visible());
        EXPECT_EQ(label->Left(), place.left);
        EXPECT_EQ(label->Top(), place.top);
    }
}

// Exactly `page` is shown, at the standard place, in a visible window.
void ExpectOnlyPage(const InfoWindow& w, const Page& page) {
    // The Visible flags are checked here, and the widgets' isVisible further down, so the flag and
    // the real widget must agree.
    EXPECT_EQ(VisibleLabels(w), PairOf(page));
    const rb::Label* title = LabelOf(w, TitleName(page));
    const rb::Label* text = LabelOf(w, TextName(page));
    EXPECT_EQ(title->Text(), Q(page.title));
    // Every page is moved to one place: the title to 45,96 and the text to 20,128, where the CPU
    // page sits in the layout.
    EXPECT_EQ(QPoint(title->Left(), title->Top()), QPoint(45, 96));
    EXPECT_EQ(QPoint(text->Left(), text->Top()), QPoint(20, 128));
    EXPECT_TRUE(title->Widget()->isVisible());
    EXPECT_TRUE(text->Widget()->isVisible());
    // With the text at top 128 and a window 311 high, the text may be at most 183 high.
    EXPECT_LE(text->Top() + text->Height(), w.Height()) << "the text runs past the window";
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Title(), u"Mavericks Info"_s);
    EXPECT_EQ(QSize(w.Width(), w.Height()), QSize(640, 311));
}

// Set-up is done once for the suite, since the App and the bundle path are process-wide; each test
// closes all windows and flushes, so the next Instance() does not find an old window.
class InfoWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        infotest::RegisterApp();
        infotest::UseBundle();
    }
    void TearDown() override {
        rb::CloseAllWindows();
        infotest::FlushDeletes();
    }
};

class InfoWindowPageTest : public InfoWindowTest, public ::testing::WithParamInterface<size_t> {
  protected:
    const Page& ThisPage() const { return kPages[GetParam()]; }
    // Wraps around, so the last page is followed by the first and every page also serves once as
    // the other page.
    const Page& NextPage() const { return kPages[(GetParam() + 1) % kPages.size()]; }
};

// First show on a new window, the same page again, then another page on the same window.
TEST_P(InfoWindowPageTest, ShowsItsPageAloneAndRefreshesOnlyAVisibleWindow) {
    InfoWindow* w = InfoWindow::Instance();
    ExpectFreshWindow(*w);
    // Counts refreshed signals from here on: 0, 1 and 2 after the three shows.
    QSignalSpy refreshed(w, &rb::Window::refreshed);

    (w->*ThisPage().show)();
    ExpectOnlyPage(*w, ThisPage());
    EXPECT_EQ(refreshed.count(), 0) << "the first show of a new window redraws nothing";

    (w->*ThisPage().show)();
    ExpectOnlyPage(*w, ThisPage());
    // The second show hits a visible window and redraws once.
    EXPECT_EQ(refreshed.count(), 1);

    (w->*NextPage().show)();
    // Another page goes to the same window, not a new one.
    EXPECT_EQ(InfoWindow::Instance(), w);
    ExpectOnlyPage(*w, NextPage());
    EXPECT_EQ(refreshed.count(), 2);
    // The page shown before is hidden where its show method put it.
    const rb::Label* oldTitle = LabelOf(*w, TitleName(ThisPage()));
    const rb::Label* oldText = LabelOf(*w, TextName(ThisPage()));
    EXPECT_FALSE(oldTitle->Widget()->isVisible());
    EXPECT_FALSE(oldText->Widget()->isVisible());
    EXPECT_EQ(QPoint(oldTitle->Left(), oldTitle->Top()), QPoint(45, 96));
    EXPECT_EQ(QPoint(oldText->Left(), oldText->Top()), QPoint(20, 128));
}

// Indices run from 0 to size-1, and the generator names each one "Page" plus the key, e.g. index 5
// gives "Page64".
INSTANTIATE_TEST_SUITE_P(AllPages, InfoWindowPageTest, ::testing::Range<size_t>(0, kPages.size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return "Page" + std::string(kPages[param.param].key);
                         });

TEST_F(InfoWindowTest, HideAllLeavesTheWindowOpenWithOnlyHeaderAndIcon) {
    InfoWindow* w = InfoWindow::Instance();
    // A page is shown first, so HideAll has labels to hide and an open window to keep.
    w->ShowOS();
    w->HideAll();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(VisibleLabels(*w), "");
    // The two canvases are not among the labels and stay visible.
    EXPECT_TRUE(w->Canvas1()->Widget()->isVisible());
    EXPECT_TRUE(w->Canvas2()->Widget()->isVisible());
}

// Every way of closing ends only this window; the next window starts from the layout again.
TEST_F(InfoWindowTest, ClosingAndReopeningStartsFromTheLayout) {
    struct Closer {
        const char* how;
        std::function<void(InfoWindow&)> close;
    };
    const Closer closers[] = {
        {"menu item FileClose",
         [](InfoWindow& w) { EXPECT_TRUE(w.DoMenuCommand(u"FileClose"_s)); }},
        {"_FileClose_Action", [](InfoWindow& w) { EXPECT_TRUE(w._FileClose_Action()); }},
        {"close button", [](InfoWindow& w) { w.TopWidget()->close(); }},
    };
    for (const Closer& closer : closers) {
        SCOPED_TRACE(closer.how);
        // A QPointer, so the check after the flush sees the deletion instead of keeping a dangling
        // pointer.
        QPointer<InfoWindow> old = InfoWindow::Instance();
        // RAM is shown and then replaced by Modell, so the RAM labels are left hidden at the moved
        // place, top 96 instead of 300; a new window must put them back at 300.
        old->ShowRAM();
        old->ShowModell();
        ASSERT_EQ(old->uRAM()->Top(), 96);

        closer.close(*old);
        // Closing only queues the deletion; the flush makes it happen before the null check.
        infotest::FlushDeletes();
        EXPECT_TRUE(old.isNull()) << "the closed window lives on";
        // Closing this window must not make the application quit.
        EXPECT_FALSE(rb::Quitting());

        InfoWindow* fresh = InfoWindow::Instance();
        ExpectFreshWindow(*fresh);
        fresh->ShowRAM();
        // Index 1 of kPages is RAM.
        ExpectOnlyPage(*fresh, kPages[1]);
        // Closed and flushed at the end of each round, so the next round's Instance() does not
        // find this window.
        fresh->Close();
        infotest::FlushDeletes();
    }
}

TEST_F(InfoWindowTest, PageTextsHaveTheirParagraphsAndFitTheirLabels) {
    // The labels are read from a new window on which no page has been shown.
    InfoWindow* w = InfoWindow::Instance();
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.key);
        const rb::Label* title = LabelOf(*w, TitleName(page));
        const rb::Label* text = LabelOf(*w, TextName(page));
        EXPECT_EQ(title->Text(), Q(page.title));

        const QString body = text->Text();
        EXPECT_FALSE(body.contains(u'\n')) << "paragraphs are separated by CR alone";
        // Split on CR, so the number of parts must equal the number of expected paragraphs; e.g.
        // the OpenCL text splits into exactly two.
        const QStringList paragraphs = body.split(u'\r');
        ASSERT_EQ(paragraphs.size(), static_cast<qsizetype>(page.paragraphs.size()));
        for (size_t i = 0; i < page.paragraphs.size(); ++i) {
            const Para& expected = page.paragraphs[i];
            const QString& actual = paragraphs[static_cast<qsizetype>(i)];
            if (expected.whole)
                EXPECT_EQ(actual, Q(expected.words)) << "paragraph " << i;
            else
                EXPECT_TRUE(actual.startsWith(Q(expected.words)))
                    << "paragraph " << i << ": " << actual.toStdString();
        }

        // Shown in the label's own font, neither label is cut off.
        const auto* textWidget = qobject_cast<const QLabel*>(text->Widget());
        ASSERT_NE(textWidget, nullptr);
        EXPECT_TRUE(textWidget->wordWrap());
        // heightForWidth gives the height the wrapped text needs at the label's width; if it
        // exceeds the label's height, the last lines are cut off.
        EXPECT_LE(textWidget->heightForWidth(text->Width()), text->Height());
        EXPECT_EQ(text->Width(), 600);
        const QFontMetrics titleMetrics(title->Widget()->font());
        // Titles do not wrap, so both the width of the line and its height must fit.
        EXPECT_LE(titleMetrics.horizontalAdvance(title->Text()), title->Width());
        EXPECT_LE(titleMetrics.height(), title->Height());
    }
    // Checked on their own because the paragraph checks look only at the openings.
    EXPECT_TRUE(LabelOf(*w, u"iOpenCL"_s)->Text().endsWith(u". "_s));
    EXPECT_TRUE(LabelOf(*w, u"i64"_s)->Text().contains(u"sehen"_s));
}

}  // namespace
