/*
 * Holds pictures as premultiplied ARGB images with an optional mask and draws them through
 * Graphics. A mask is a second Picture owned by its picture; drawing into either marks the owner
 * dirty, and Composited uses that flag to rebuild the masked image when the picture is drawn.
 * Picture files are read first by the format their suffix names, falling back to detection.
 */
#include "platform/base/Picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <utility>

#include "platform/base/RuntimeException.h"

namespace rb {

// Sizes below 1 are raised to 1, so Picture(0, 0) is a 1×1 transparent image.
Picture::Picture(int width, int height)
    : image_(qMax(width, 1), qMax(height, 1), QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
}

// Moved in, the image is converted in place: no second copy of its pixels (ten pictures are
// read at start).
Picture::Picture(QImage image)
    : image_(std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied)) {}

QImage ReadPictureFile(const QString& path) {
    // Named by its suffix, a format is read by its own handler alone; left to guess, Qt loads
    // every image-format plug-in installed (about twenty libraries) to ask each, which the
    // pictures read at start cannot afford.
    QImageReader named(path, QFileInfo(path).suffix().toLatin1());
    // Turning detection off keeps this reader to the suffix's handler. A file whose suffix is
    // wrong or missing fails here and is read by the detecting reader below.
    named.setAutoDetectImageFormat(false);
    QImage image = named.read();
    if (image.isNull()) image = QImageReader(path).read();
    // A null image stays null after conversion, and callers treat that as failure.
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

Picture* Picture::Mask(bool create) {
    // A new mask is all black, which leaves the picture fully opaque. owner_ lets drawing into the
    // mask mark this picture dirty, and dirty_ is set so the next Composited applies the mask.
    if (!mask_ && create) {
        mask_ = std::make_unique<Picture>(Width(), Height());
        mask_->image_.fill(Qt::black);
        mask_->owner_ = this;
        dirty_ = true;
    }
    return mask_.get();
}

rb::Graphics Picture::Graphics() {
    // Marked dirty before the painter is handed out, since writes through it are not seen here.
    Touch();
    return rb::Graphics(&image_, Width(), Height());
}

void Picture::Touch() {
    dirty_ = true;
    if (owner_) owner_->dirty_ = true;
}

const QImage& Picture::Composited() const {
    // Without a mask the image itself is drawn; with one, the masked copy is rebuilt only after a
    // change.
    if (!mask_) return image_;
    if (dirty_) {
        // Unpremultiplied so that alpha can be scaled without changing the colour channels.
        QImage out = image_.convertToFormat(QImage::Format_ARGB32);
        const QImage mask = mask_->image_.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // Mask brightness is transparency: black (gray 0) keeps alpha, and white (gray
                // 255) makes the pixel clear. Gray 128 turns alpha 255 into 255·127/255 = 127.
                const int opacity = 255 - qGray(m[x]);
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                                qAlpha(line[x]) * opacity / 255);
            }
        }
        composited_ = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        dirty_ = false;
    }
    return composited_;
}

Graphics::Graphics(QPaintDevice* device, int width, int height)
    : painter_(std::make_unique<QPainter>(device)), width_(width), height_(height) {
    // Smooth transforms make scaled DrawPicture calls interpolate instead of picking the nearest
    // pixels.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
}

Graphics::Graphics(Graphics&&) noexcept = default;
Graphics::~Graphics() = default;

void Graphics::FillRect(int left, int top, int width, int height) {
    // An empty or negative size draws nothing and raises nothing.
    if (width <= 0 || height <= 0) return;
    painter_->fillRect(QRect(left, top, width, height), ForeColor);
}

void Graphics::DrawPicture(const Picture* picture, int left, int top) {
    if (picture == nullptr) throw NilObjectException();
    // Draws the whole picture at its own size.
    DrawPicture(picture, left, top, picture->Width(), picture->Height(), 0, 0, picture->Width(),
                picture->Height());
}

void Graphics::DrawPicture(const Picture* picture, int left, int top, int width, int height,
                           int srcLeft, int srcTop, int srcWidth, int srcHeight) {
    if (picture == nullptr) throw NilObjectException();
    // A null picture raises before the size check; an empty target or source draws nothing.
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    painter_->drawImage(QRect(left, top, width, height), picture->Composited(),
                        QRect(srcLeft, srcTop, srcWidth, srcHeight));
}

}  // namespace rb
