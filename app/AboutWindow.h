#pragma once

#include <QByteArray>

#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"

// The About window: the imprint as styled text.
class AboutWindow : public rb::Window {
  public:
    // The single instance; made (and shown) on first use.
    static AboutWindow* Instance();

    void Layout() override;
    void CreateControls() override;
    rb::TextArea* TextArea1() const { return ControlAs<rb::TextArea>(QStringLiteral("TextArea1")); }
    virtual void TextArea1_Open(rb::TextArea& area);
};

// The imprint's RTF text, read from the executable's bundle on the first call only (a run has
// one bundle); empty when that read failed.
QByteArray Impressum();

namespace impressum {
// Releases the kept text (the program's orderly end); the next call reads again.
void Release();
}  // namespace impressum
