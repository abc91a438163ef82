#include "app/AboutWindow.h"

#include <QFrame>

#include "app/App.h"
#include "platform/base/FolderItem.h"
#include "platform/base/MainBundle.h"
#include "platform/base/TextStreams.h"
#include "platform/ui/Layout.h"

namespace {

// The imprint is tried once per bundle, which is once per run; a failed read leaves it empty
// until the next start.
struct Imprint {
    bool loaded = false;
    QString from;  // the executable whose bundle was read
    QByteArray text;
};
Imprint kept;

const rb::WindowProperties kWindow{
    .title = QStringLiteral("Über Kelvaro"), .width = 500, .height = 470, .backColor = Qt::white};

// No border and no scroll bars: the imprint reads as part of the white window.
void Borderless(rb::TextArea& area) {
    area.Editor()->setFrameShape(QFrame::NoFrame);
    area.Editor()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.Editor()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

using enum rb::Flags;

// clang-format off
const rb::ControlRow kControls[] = {
//   Name         Class                    Left Top Width Height Text Style
    {"TextArea1", rb::Make<rb::TextArea>,  20,  14, 460,  436,  "",  {.color = QColor(0, 0, 0)},
     Multiline | ReadOnly | LockAll, nullptr, {rb::on::Open<&AboutWindow::TextArea1_Open>},
     rb::Setup<&Borderless>},
};
// clang-format on

}  // namespace

QByteArray Impressum() {
    rb::FolderItemPtr exe = App::Instance()->ExecutableFile();
    const QString from = rb::Deref(exe).NativePath();
    if (kept.loaded && kept.from == from) return kept.text;
    kept = Imprint{.loaded = true, .from = from, .text = {}};
    rb::FolderItemPtr resources = rb::MainBundleItem(QStringLiteral("Resources"));
    // A bundle without a Resources folder has no imprint.
    if (!resources || !resources->Directory()) return kept.text;
    auto stream = rb::Deref(resources->Child(QStringLiteral("Impressum.rtf"))).OpenAsTextFile();
    if (!stream) return kept.text;
    kept.text = stream->ReadAll();
    stream->Close();
    return kept.text;
}

namespace impressum {
void Release() {
    kept = Imprint{};
}
}  // namespace impressum

AboutWindow* AboutWindow::Instance() {
    return rb::ImplicitInstance<AboutWindow>();
}

void AboutWindow::Layout() {
    _SetProperties(kWindow);
}

void AboutWindow::CreateControls() {
    AddControls(kControls);
}

void AboutWindow::TextArea1_Open(rb::TextArea& area) {
    area.StyledText().SetRTFData(Impressum());
}
