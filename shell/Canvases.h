#pragma once

#include "platform/ui/Controls.h"

// The result bar of one readiness row: shows Image stretched over the whole canvas.
class AmpelCanvas : public rb::Canvas {
  public:
    rb::PicturePtr Image() const { return mImage; }
    // Stores the picture (nullptr allowed) and redraws the bar.
    void SetImage(rb::PicturePtr picture);

    void Event_Open() override;
    void Event_Paint(rb::Graphics& g) override;

  private:
    rb::PicturePtr mImage;
};

// The header band: the header picture on the left 640 pixels, black beyond; a click opens
// the publisher's home page.
class BrisantheCanvas : public rb::Canvas {
  public:
    void Event_Open() override;
    void Event_Paint(rb::Graphics& g) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
};

// The product's title lettering: the large picture on high-resolution displays.
class SchriftKVCanvas : public rb::Canvas {
  public:
    void Event_Paint(rb::Graphics& g) override;
    void Event_Open() override;
};
