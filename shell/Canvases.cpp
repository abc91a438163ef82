/*
 * Draws three picture canvases: a bar that stretches whatever picture it was given, a header band
 * with its picture on black, and title lettering that picks one of two pictures by the display's
 * scale. Each one clears its backdrop on open so that its Paint draws everything. Each paint skips
 * its picture when none is there.
 */
#include "shell/Canvases.h"

#include <cmath>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"
#include "shell/Pictures.h"
#include "shell/Settings.h"

void AmpelCanvas::SetImage(rb::PicturePtr picture) {
    mImage = std::move(picture);
    Invalidate(true);
}

void AmpelCanvas::Event_Open() {
    SetBackdrop(nullptr);
}

void AmpelCanvas::Event_Paint(rb::Graphics& g) {
    if (!mImage) return;
    g.DrawPicture(mImage.get(), 0, 0, g.Width(), g.Height(), 0, 0, mImage->Width(),
                  mImage->Height());
}

void BrisantheCanvas::Event_Open() {
    SetBackdrop(nullptr);
    // Locked to left, top and right but not bottom, so the band follows the window's width and
    // keeps its height.
    LockLeft = true;
    LockTop = true;
    LockRight = true;
    LockBottom = false;
}

void BrisantheCanvas::Event_Paint(rb::Graphics& g) {
    g.ForeColor = QColor(0, 0, 0);
    g.FillRect(640, 0, g.Width(), g.Height());
    // A missing picture leaves the band empty rather than failing on every repaint.
    const rb::PicturePtr header = mavericks_header_grafik_1280x116_v1();
    if (!header) return;
    g.DrawPicture(header.get(), 0, 0, 640, 58, 0, 0, header->Width(), header->Height());
}

bool BrisantheCanvas::Event_MouseDown(int, int) {
    return true;
}

void BrisantheCanvas::Event_MouseUp(int, int) {
    rb::ShowURL(settings::HomePageURL());
}

void SchriftKVCanvas::Event_Paint(rb::Graphics& g) {
    // A factor above 1, such as 2 on a high-resolution display, takes SchriftKVG; a factor of 1
    // takes SchriftKVK.
    const double factor = rb::BackingScaleFactorMBS(rb::Deref(Window()));
    // NaN compares false, so it takes the small picture too.
    const rb::PicturePtr picture = factor > 1.0 ? SchriftKVG() : SchriftKVK();
    if (!picture) return;
    g.DrawPicture(picture.get(), 0, 0, g.Width(), g.Height(), 0, 0, picture->Width(),
                  picture->Height());
}

void SchriftKVCanvas::Event_Open() {
    SetBackdrop(nullptr);
}
