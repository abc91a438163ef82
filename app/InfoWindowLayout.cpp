// The explanation window's layout data: its own properties and its 24 controls, one row
// each, in creation order. The last six pages lie beyond the right edge; their labels'
// Open handlers move them in.
#include "app/InfoTexts.h"
#include "app/InfoWindow.h"
#include "app/Pictures.h"

namespace {

using rb::Make;
using PictureItem = rb::PicturePtr (*)();
using OpenHandler = void (InfoWindow::*)(rb::Label&);

// Kind decides both the class _CreateControls0 makes (Header a BrisantheCanvas, Icon a plain
// Canvas, Title and Text a Label) and which styling SpecOf applies.
enum class Kind { Header, Icon, Title, Text };

// One control per row. text is a function that SpecOf calls at creation time. open is non-null
// only for the labels whose left edge (652 to 685) lies past the 640-pixel window width.
struct Row {
    const char* name;
    Kind kind;
    int left, top, width, height;
    QString (*text)();
    OpenHandler open;
};

// Canvases still need a text function, because SpecOf calls row.text() for every row without a
// null check.
QString NoText() { return {}; }
// A captureless lambda converts to the plain function pointer that Row::text needs; fromUtf8 keeps
// non-ASCII titles intact.
#define KV_TITLE(Text) \
    [] { return QString::fromUtf8(Text); }

// clang-format off
const Row kControls[] = {
//   Name        Kind         Left  Top   Width Height Text                              Open event
    {"Canvas1",  Kind::Header,   0,    0, 640,  58,  NoText,                            nullptr},
    {"Canvas2",  Kind::Icon,    20,  100,  13,  13,  NoText,                            nullptr},
    {"uCPU",     Kind::Title,   45,   96, 200,  20,  KV_TITLE("CPU"),                   nullptr},
    {"iCPU",     Kind::Text,    20,  128, 600, 172,  infotexts::CPU,                    nullptr},
    {"uRAM",     Kind::Title,   45,  300, 200,  20,  KV_TITLE("RAM (Arbeitsspeicher)"), nullptr},
    {"iRAM",     Kind::Text,    20,  332, 600, 140,  infotexts::RAM,                    nullptr},
    {"uHD",      Kind::Title,   45,  484, 200,  20,  KV_TITLE("Festplatte"),            nullptr},
    {"iHD",      Kind::Text,    20,  516, 600, 153,  infotexts::HD,                     nullptr},
    {"uVRAM",    Kind::Title,   45,  681, 200,  20,  KV_TITLE("Video-RAM"),             nullptr},
    {"iVRAM",    Kind::Text,    20,  713, 600, 143,  infotexts::VRAM,                   nullptr},
    {"iOpenCL",  Kind::Text,    20,  881, 600, 112,  infotexts::OpenCL,                 nullptr},
    {"uOpenCL",  Kind::Title,   45,  849, 200,  20,  KV_TITLE("OpenCL GPU"),            nullptr},
    {"i64",      Kind::Text,   652,  332, 600, 121,  infotexts::Bit64,                  &InfoWindow::i64_Open},
    {"u64",      Kind::Title,  677,  300, 200,  20,  KV_TITLE("64-Bit-Modus"),          &InfoWindow::u64_Open},
    {"uRosetta", Kind::Title,  677,  484, 200,  20,  KV_TITLE("PPC-Programme suchen"),  &InfoWindow::uRosetta_Open},
    {"iRosetta", Kind::Text,   652,  516, 600, 113,  infotexts::Rosetta,                &InfoWindow::iRosetta_Open},
    {"iAppStore",Kind::Text,   652,  713, 600, 113,  infotexts::AppStore,               &InfoWindow::iAppStore_Open},
    {"uAppStore",Kind::Title,  677,  681, 200,  20,  KV_TITLE("App Store"),             &InfoWindow::uAppStore_Open},
    {"uOS",      Kind::Title,  685,  865, 200,  20,  KV_TITLE("OS X Version"),          &InfoWindow::uOS_Open},
    {"iOS",      Kind::Text,   660,  897, 600, 113,  infotexts::OS,                     &InfoWindow::iOS_Open},
    {"iModell",  Kind::Text,   652,  128, 600, 121,  infotexts::Modell,                 &InfoWindow::iModell_Open},
    {"uModell",  Kind::Title,  677,   96, 200,  20,  KV_TITLE("Mac Modell"),            &InfoWindow::uModell_Open},
    {"iKEXT",    Kind::Text,   660, 1037, 600, 121,  infotexts::KEXT,                   &InfoWindow::iKEXT_Open},
    {"uKEXT",    Kind::Title,  685, 1005, 200,  20,  KV_TITLE("Extensions suchen"),     &InfoWindow::uKEXT_Open},
};
// clang-format on
#undef KV_TITLE

// Built once by an immediately called lambda. visible is false, so creating the window does not
// show it, and the width of 640 matches the header canvas's width.
const rb::WindowProperties kWindow = [] {
    rb::WindowProperties p;
    p.width = 640;
    p.height = 311;
    p.minWidth = 64;
    p.minHeight = 64;
    p.maxWidth = 32000;
    p.maxHeight = 32000;
    p.title = QStringLiteral("Mavericks Info");
    p.frame = 0;
    p.placement = 0;
    p.visible = false;
    p.resizeable = false;
    p.liveResize = false;
    p.closeButton = true;
    p.minimizeButton = true;
    p.maximizeButton = false;
    p.fullScreenButton = false;
    p.fullScreen = false;
    p.menuBarVisible = true;
    p.composite = false;
    p.hasBackColor = false;
    return p;
}();

// Geometry and text go to every control. Only labels get the grey 13-point font and start hidden,
// so no page is seen until a Show method reveals it. Titles are bold and single-line, texts
// multiline and not bold; canvases keep the ControlSpec defaults.
rb::ControlSpec SpecOf(const Row& row) {
    rb::ControlSpec props;
    props.left = row.left;
    props.top = row.top;
    props.width = row.width;
    props.height = row.height;
    props.text = row.text();
    if (row.kind == Kind::Title || row.kind == Kind::Text) {
        props.font = QStringLiteral("Lucida Grande Bold");
        props.textSize = 13.0;
        props.textColor = QColor(76, 76, 76);
        props.visible = false;
        props.bold = row.kind == Kind::Title;
        props.multiline = row.kind == Kind::Text;
    }
    return props;
}

}  // namespace

void InfoWindow::Layout() { _SetProperties(kWindow); }

void InfoWindow::CreateControls() { _CreateControls0(); }

void InfoWindow::_CreateControls0() {
    // Rows are created in table order, which is why iOpenCL is made before uOpenCL.
    for (const Row& row : kControls) {
        const QString name = QString::fromUtf8(row.name);
        switch (row.kind) {
            case Kind::Header:
                _AddControl(name, Make<BrisantheCanvas>());
                ControlAs<rb::Canvas>(name)->SetBackdrop(mavericks_header_grafik_1280x116_v1());
                break;
            case Kind::Icon:
                _AddControl(name, Make<rb::Canvas>());
                ControlAs<rb::Canvas>(name)->SetBackdrop(button_fragezeichen());
                break;
            case Kind::Title:
            case Kind::Text: {
                _AddControl(name, Make<rb::Label>());
                auto* label = ControlAs<rb::Label>(name);
                // TextUnit and size are set on the bare label; the _SetProperties call below then
                // applies the row's spec on top.
                label->TextUnit = 0;
                label->SetTextSize(13.0);
                break;
            }
        }
        // The cast to RectControl fits canvases and labels alike. Applying the spec after the
        // class-specific setup lets its values, such as visible=false, take effect last.
        ControlAs<rb::RectControl>(name)->_SetProperties(SpecOf(row));
        // ControlAs<rb::Label> is valid here only because every row with an open handler is a
        // Title or Text row; giving a canvas row a handler would break that.
        if (row.open != nullptr) {
            const OpenHandler open = row.open;
            // open is copied into the lambda so it does not depend on the loop variable. When the
            // label opens, the RectControl is cast back to a Label and the member handler runs on
            // this window; the i64 row, for example, calls i64_Open.
            ControlAs<rb::Label>(name)->OnOpen = [this, open](rb::RectControl& c) {
                (this->*open)(*rb::Cast<rb::Label>(&c));
            };
        }
    }
}

// The FileClose item, when chosen in this window, goes to _FileClose_Action, whose result says
// whether the command was handled.
void InfoWindow::AddMenuHandlers() {
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}
