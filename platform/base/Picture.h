#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/base/Runtime.h"

namespace rb {

class Graphics;
class Picture;
using PicturePtr = std::shared_ptr<Picture>;

// A bitmap with an optional grey-scale mask: black is opaque, white transparent.
class Picture {
  public:
    Picture(int width, int height);
    explicit Picture(QImage image);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    // The picture's mask; with `create`, made (all black, fully opaque) when there is none.
    // Drawing into the mask's Graphics changes how this picture is drawn.
    Picture* Mask(bool create);
    bool HasMask() const { return mask_ != nullptr; }

    // A drawing context on this picture. Drawing ends when the returned object is destroyed.
    rb::Graphics Graphics();

    // The pixels as drawn: the mask applied as alpha.
    const QImage& Composited() const;
    const QImage& Image() const { return image_; }

  private:
    void Touch();

    QImage image_;
    std::unique_ptr<Picture> mask_;
    Picture* owner_ = nullptr;  // the picture this one is the mask of
    mutable QImage composited_;
    mutable bool dirty_ = true;
    LiveObject live_;
};

// The picture in the file at `path`, in the format Picture keeps; a null image when the file is
// missing or not a readable picture. Touches nothing but the file, so any thread may call it.
QImage ReadPictureFile(const QString& path);

// Drawing into a canvas, a picture or a mask.
class Graphics {
  public:
    Graphics(QPaintDevice* device, int width, int height);
    Graphics(Graphics&&) noexcept;
    ~Graphics();

    QColor ForeColor = Qt::black;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Fills the rectangle with ForeColor.
    void FillRect(int left, int top, int width, int height);
    // Draws `picture` at its own size; NilObjectException for nil.
    void DrawPicture(const Picture* picture, int left, int top);
    // Draws the source part of `picture` scaled into the destination rectangle.
    void DrawPicture(const Picture* picture, int left, int top, int width, int height, int srcLeft,
                     int srcTop, int srcWidth, int srcHeight);

  private:
    std::unique_ptr<QPainter> painter_;
    int width_;
    int height_;
};

}  // namespace rb
