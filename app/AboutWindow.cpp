#include "app/AboutWindow.h"

#include <QFrame>

#include "app/App.h"
#include "platform/base/FolderItem.h"

namespace {

// The imprint is tried once per run; a failed read leaves it empty until the next start.
bool loaded = false;
QByteArray permaText;

const rb::WindowProperties kWindow = [] {
    rb::WindowProperties p;
    p.width = 500;
    p.height = 470;
    p.minWidth = 500;
    p.minHeight = 400;
    p.maxWidth = 500;
    p.maxHeight = 600;
    p.title = QStringLiteral("Über Kelvaro");
    p.frame = 0;
    p.placement = 0;
    p.visible = true;
    p.hasBackColor = true;
    p.backColor = QColor(0xFF, 0xFF, 0xFF);
    p.resizeable = false;
    p.liveResize = false;
    p.closeButton = true;
    p.minimizeButton = true;
    p.maximizeButton = false;
    p.fullScreenButton = false;
    p.fullScreen = false;
    p.menuBarVisible = true;
    p.composite = false;
    return p;
}();

// TextArea1: read-only, styled, multi-line, no border and no scroll bars, black on white,
// all four edges locked.
const rb::ControlSpec kTextArea1 = [] {
    rb::ControlSpec s;
    s.left = 20;
    s.top = 14;
    s.width = 460;
    s.height = 436;
    s.font = QStringLiteral("System");
    s.textColor = QColor(0, 0, 0);
    s.multiline = true;
    s.lockLeft = s.lockTop = s.lockRight = s.lockBottom = true;
    return s;
}();

}  // namespace

QByteArray Impressum() {
    if (loaded) return permaText;
    loaded = true;
    rb::FolderItemPtr exe = App::Instance()->ExecutableFile();
    rb::FolderItemPtr resources =
        rb::Deref(rb::Deref(rb::Deref(exe).Parent()).Parent()).Child(QStringLiteral("Resources"));
    // A bundle without a Resources folder has no imprint.
    if (!resources || !resources->Directory()) return permaText;
    auto stream = rb::Deref(resources->Child(QStringLiteral("Impressum.rtf"))).OpenAsTextFile();
    if (!stream) return permaText;
    permaText = stream->ReadAll();
    stream->Close();
    return permaText;
}

namespace impressum {
void Release() {
    loaded = false;
    permaText.clear();
}
}  // namespace impressum

AboutWindow* AboutWindow::Instance() { return rb::ImplicitInstance<AboutWindow>(); }

void AboutWindow::Layout() { _SetProperties(kWindow); }

void AboutWindow::CreateControls() { _CreateControls0(); }

void AboutWindow::_CreateControls0() {
    _AddControl(QStringLiteral("TextArea1"), rb::Make<rb::TextArea>());
    rb::TextArea* area = TextArea1();
    area->TextUnit = 0;
    area->LineSpacing = 1.0;
    area->_SetProperties(kTextArea1);
    area->SetReadOnly(true);
    // No border and no scroll bars: the imprint reads as part of the white window.
    area->Editor()->setFrameShape(QFrame::NoFrame);
    area->Editor()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->Editor()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->OnOpen = [this](rb::RectControl& c) { TextArea1_Open(*rb::Cast<rb::TextArea>(&c)); };
}

void AboutWindow::TextArea1_Open(rb::TextArea& area) { area.StyledText().SetRTFData(Impressum()); }
