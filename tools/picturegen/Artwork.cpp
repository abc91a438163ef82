/*
 * Draws the program's pictures in memory with QPainter and returns them, each with its file name,
 * from drawAll. Each picture has its own draw function built on shared helpers: canvas makes a
 * filled image with a fixed resolution record, shrink scales a four-times drawing down to its
 * final size, and opaque and grey convert to the stored formats. Colour pictures are flattened to
 * RGB32 and get their shape from a separate grey-scale mask of the same size; only the title
 * lettering keeps an alpha channel. Text is turned into painter paths by textPath, so it can be
 * scaled to an exact ink height.
 */
#include "Artwork.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace picturegen {
namespace {

// 72 dpi, so the files carry the same resolution record on every machine.
constexpr int kDotsPerMeter = 2835;

// The fill is what shows wherever later painting leaves pixels uncovered, such as the rim colour
// around a bar's inset body.
QImage canvas(int width, int height, const QColor& fill) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kDotsPerMeter);
    img.setDotsPerMeterY(kDotsPerMeter);
    img.fill(fill);
    return img;
}

// Colour pictures are stored opaque: their shape comes from the separate mask.
QImage opaque(const QImage& img) {
    // Dropping alpha is lossless here, because every translucent layer has already been blended
    // into the canvas fill.
    return img.convertToFormat(QImage::Format_RGB32);
}

// Masks: black = opaque, white = transparent, stored as grey-scale.
QImage grey(const QImage& img) {
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// Small pictures are drawn at four times their size and scaled down, which gives
// cleaner edges than antialiasing at the final size.
constexpr int kSuper = 4;

QImage shrink(const QImage& big, int width, int height) {
    // The target size is exact whatever the source's aspect; with kSuper at 4, a 1064x144 drawing
    // becomes 266x36 through smooth filtering.
    QImage small = big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The resolution record is set again, so every shrunk picture carries the same record as
    // canvas gives.
    small.setDotsPerMeterX(kDotsPerMeter);
    small.setDotsPerMeterY(kDotsPerMeter);
    return small;
}

QFont font(qreal pixelSize, bool bold) {
    QFont f(u"DejaVu Sans"_s);
    // setPixelSize needs a positive whole size, so a request of 0.3 rounds to 0 and becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    // Unhinted outlines lay out the same at every scale.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// The outline of `text`, scaled so that its ink is `inkHeight` high and centred on `centre`;
// `tracking` widens the letter spacing by that fraction of the font size.
QPainterPath textPath(const QString& text, QFont f, qreal inkHeight, QPointF centre,
                      qreal tracking = 0) {
    // The spacing is absolute pixels per letter, e.g. for the title 0.12 × 64 adds 7.68 px.
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking * f.pixelSize());
    QPainterPath path;
    // The text is laid out at the origin; only its ink box matters afterwards, so the baseline
    // position is irrelevant.
    path.addText(0, 0, f, text);
    const QRectF ink = path.boundingRect();
    const qreal s = inkHeight / ink.height();
    QTransform t;
    // Points pass through these steps in reverse order: the ink centre moves to the origin, is
    // scaled by s, then lands on `centre`, i.e. p maps to centre + s·(p − ink centre).
    t.translate(centre.x(), centre.y());
    t.scale(s, s);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

// ---- traffic-light bars --------------------------------------------------------------------

constexpr int kBarW = 266;
constexpr int kBarH = 36;

struct BarColours {
    QColor rim, light, base, deep;
};

// Drawn straight at final size with antialiasing, not supersampled; the 2-px inset leaves a border
// of rim colour around the body.
QImage drawBar(const BarColours& c) {
    QImage img = canvas(kBarW, kBarH, c.rim);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const QRectF body = QRectF(0, 0, kBarW, kBarH).adjusted(2, 2, -2, -2);
    // Half of the 32-px body height gives r = 16, so the ends are full semicircles.
    const qreal r = body.height() / 2;
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0.0, c.light);
    fill.setColorAt(0.55, c.base);
    fill.setColorAt(1.0, c.deep);
    p.setBrush(fill);
    p.drawRoundedRect(body, r, r);

    // Gloss: a soft white band over the upper half.
    const QRectF gloss(body.left() + r * 0.5, body.top() + 1.5, body.width() - r,
                       body.height() * 0.46);
    QLinearGradient shine(0, gloss.top(), 0, gloss.bottom());
    shine.setColorAt(0.0, QColor(255, 255, 255, 190));
    shine.setColorAt(1.0, QColor(255, 255, 255, 20));
    p.setBrush(shine);
    p.drawRoundedRect(gloss, gloss.height() / 2, gloss.height() / 2);

    // A faint reflected light along the bottom edge.
    const QRectF glow(body.left() + r, body.bottom() - body.height() * 0.22, body.width() - 2 * r,
                      body.height() * 0.16);
    QLinearGradient under(0, glow.top(), 0, glow.bottom());
    under.setColorAt(0.0, QColor(255, 255, 255, 0));
    under.setColorAt(1.0, QColor(255, 255, 255, 60));
    p.setBrush(under);
    p.drawRoundedRect(glow, glow.height() / 2, glow.height() / 2);
    p.end();
    return opaque(img);
}

// The mask fills the whole picture, not just the inset body, so the rim border counts as opaque;
// one mask serves all three bar colours.
QImage pillMask(int width, int height) {
    QImage img = canvas(width * kSuper, height * kSuper, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A radius of half the supersampled height, e.g. 72 for a 144-px canvas, keeps the ends round
    // at every size.
    const qreal r = height * kSuper / 2.0;
    p.drawRoundedRect(QRectF(0, 0, img.width(), img.height()), r, r);
    p.end();
    return grey(shrink(img, width, height));
}

// ---- grey column-title bar -----------------------------------------------------------------

constexpr int kGreyW = 582;
constexpr int kGreyH = 19;

QImage drawGreyBar() {
    QImage img = canvas(kGreyW * kSuper, kGreyH * kSuper, QColor(0x3c, 0x3c, 0x3c));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Scaling the painter lets the geometry below be given in final-size pixels while drawing at
    // four times; the 0.75-px inset becomes 3 px on the big canvas.
    p.scale(kSuper, kSuper);

    const QRectF body = QRectF(0, 0, kGreyW, kGreyH).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal r = body.height() / 2;
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    fill.setColorAt(0.0, QColor(0x9c, 0x9c, 0x9c));
    fill.setColorAt(0.5, QColor(0x74, 0x74, 0x74));
    fill.setColorAt(1.0, QColor(0x58, 0x58, 0x58));
    p.setBrush(fill);
    p.drawRoundedRect(body, r, r);

    const QRectF gloss(body.left() + r * 0.6, body.top() + 0.6, body.width() - 1.2 * r,
                       body.height() * 0.42);
    QLinearGradient shine(0, gloss.top(), 0, gloss.bottom());
    shine.setColorAt(0.0, QColor(255, 255, 255, 90));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(gloss, gloss.height() / 2, gloss.height() / 2);
    p.end();
    return opaque(shrink(img, kGreyW, kGreyH));
}

// ---- "?" button ----------------------------------------------------------------------------

constexpr int kButton = 13;

// Unlike drawGreyBar, the painter is not scaled, so all measures here are in supersampled pixels:
// size is 52 and the face inset of 3 is 0.75 px at final size.
QImage drawHelpButton() {
    const qreal size = kButton * kSuper;
    QImage img = canvas(kButton * kSuper, kButton * kSuper, QColor(0x1d, 0x4c, 0x92));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const QRectF face = QRectF(0, 0, size, size).adjusted(3, 3, -3, -3);
    QLinearGradient fill(0, face.top(), 0, face.bottom());
    fill.setColorAt(0.0, QColor(0x7a, 0xb2, 0xf0));
    fill.setColorAt(0.5, QColor(0x3f, 0x84, 0xdc));
    fill.setColorAt(1.0, QColor(0x26, 0x5f, 0xb8));
    p.setBrush(fill);
    p.drawEllipse(face);

    const QRectF gloss(face.left() + face.width() * 0.18, face.top() + 1, face.width() * 0.64,
                       face.height() * 0.45);
    QLinearGradient shine(0, gloss.top(), 0, gloss.bottom());
    shine.setColorAt(0.0, QColor(255, 255, 255, 130));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(gloss);

    // The 40-px font only supplies the outline; textPath rescales it to about 32 px of ink,
    // centred half a pixel below the middle.
    const QPainterPath mark =
        textPath(u"?"_s, font(40, true), size * 0.62, QPointF(size / 2, size / 2 + 0.5));
    p.setBrush(Qt::white);
    p.drawPath(mark);
    p.end();
    return opaque(shrink(img, kButton, kButton));
}

// The circle spans the whole picture, so the dark background ring outside the button's inset face
// stays inside the visible shape.
QImage circleMask() {
    QImage img = canvas(kButton * kSuper, kButton * kSuper, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0, 0, img.width(), img.height()));
    p.end();
    return grey(shrink(img, kButton, kButton));
}

// ---- header --------------------------------------------------------------------------------

constexpr int kHeaderW = 1280;
constexpr int kHeaderH = 116;

// A soft band across the header: the area under a sine curve.
QPainterPath wave(qreal baseline, qreal amplitude, qreal periods, qreal phase) {
    QPainterPath path;
    path.moveTo(0, kHeaderH);
    constexpr int kSteps = 160;
    for (int i = 0; i <= kSteps; ++i) {
        const qreal x = kHeaderW * i / qreal(kSteps);
        const qreal a = 2 * std::numbers::pi * (periods * i / qreal(kSteps)) + phase;
        path.lineTo(x, baseline + amplitude * std::sin(a));
    }
    path.lineTo(kHeaderW, kHeaderH);
    path.closeSubpath();
    return path;
}

// The publisher's mark: a four-pointed spark.
QPainterPath spark(QPointF c, qreal outer, qreal inner) {
    // Eight vertices at 45° steps, starting straight up at −π/2; even steps use the outer radius
    // and odd ones the inner, which gives four points. With centre (70, 56) and outer 34 the top
    // point is at (70, 22).
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        const qreal a = std::numbers::pi / 4 * i - std::numbers::pi / 2;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0) {
            path.moveTo(pt);
        } else {
            path.lineTo(pt);
        }
    }
    path.closeSubpath();
    return path;
}

// Layers are painted back to front, so their order matters: sky, glows, wave bands, accent line,
// then shadows before the shapes they belong to, so the shapes cover them.
QImage drawHeader() {
    QImage img = canvas(kHeaderW, kHeaderH, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QLinearGradient sky(0, 0, kHeaderW, kHeaderH);
    sky.setColorAt(0.0, QColor(0x10, 0x23, 0x45));
    sky.setColorAt(0.55, QColor(0x17, 0x5a, 0x7e));
    sky.setColorAt(1.0, QColor(0x2f, 0x9a, 0x98));
    p.fillRect(img.rect(), sky);

    // Glows behind the mark and towards the right.
    const struct {
        QPointF centre;
        qreal radius;
        int alpha;
    } glows[] = {{{92, 58}, 150, 45}, {{900, 10}, 260, 40}, {{1180, 110}, 200, 45}};
    for (const auto& g : glows) {
        QRadialGradient halo(g.centre, g.radius);
        halo.setColorAt(0.0, QColor(255, 255, 255, g.alpha));
        halo.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(halo);
        p.drawEllipse(g.centre, g.radius, g.radius);
    }

    const struct {
        qreal baseline, amplitude, periods, phase;
        int alpha;
    } waves[] = {{70, 14, 1.3, 0.4, 22}, {84, 10, 2.1, 2.2, 26}, {96, 7, 1.7, 4.0, 30}};
    for (const auto& w : waves) {
        p.setBrush(QColor(255, 255, 255, w.alpha));
        p.drawPath(wave(w.baseline, w.amplitude, w.periods, w.phase));
    }

    // Thin accent line along the bottom.
    QLinearGradient accent(0, 0, kHeaderW, 0);
    accent.setColorAt(0.0, QColor(0xf2, 0xa6, 0x2b));
    accent.setColorAt(1.0, QColor(0xf2, 0xa6, 0x2b, 60));
    p.fillRect(QRectF(0, kHeaderH - 3, kHeaderW, 3), accent);

    // Mark and name, with a soft shadow.
    const QPointF markCentre(70, 56);
    const QPainterPath mark = spark(markCentre, 34, 9);
    const QPainterPath name = textPath(u"Brisanthe"_s, font(60, true), 44, QPointF(0, 56), 0.03);
    // The name's ink is shifted so its left edge sits at x 118, just right of the mark, which
    // spans x 36 to 104.
    const QPainterPath placedName = name.translated(118 - name.boundingRect().left(), 0);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(mark.translated(2, 3));
    p.drawPath(placedName.translated(2, 3));

    // The gradient spans the mark's own height, y 22 to 90, so the whole range of gold shows on
    // it.
    QLinearGradient gold(0, markCentre.y() - 34, 0, markCentre.y() + 34);
    gold.setColorAt(0.0, QColor(0xff, 0xd8, 0x7a));
    gold.setColorAt(1.0, QColor(0xf0, 0x8c, 0x1e));
    p.setBrush(gold);
    p.drawPath(mark);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(spark(markCentre, 13, 3.5));

    p.setBrush(Qt::white);
    p.drawPath(placedName);

    // The home page, quietly at the right (the header opens it when clicked).
    const QPainterPath url =
        textPath(u"www.brisanthe.example"_s, font(22, false), 17, QPointF(0, 60));
    p.setBrush(QColor(255, 255, 255, 175));
    // Right-aligned so the text's ink ends 40 px from the right edge, at x 1240, whatever its
    // width.
    p.drawPath(url.translated(kHeaderW - 40 - url.boundingRect().right(), 0));
    p.end();
    return opaque(img);
}

// ---- title lettering -----------------------------------------------------------------------

constexpr int kTitleW = 304;
constexpr int kTitleH = 16;

// `scale` 1 gives the small picture, 2 the large one; both share one layout.
QImage drawTitle(int scale) {
    // The transparent canvas matters here: this is the one picture stored with alpha and without a
    // mask.
    QImage img = canvas(kTitleW * scale, kTitleH * scale, Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.scale(scale, scale);

    // Ink 12.5 px high centred at (152, 8) in layout units; at scale 2 it becomes 25 px.
    const QPainterPath title =
        textPath(u"Kelvaro"_s, font(64, true), 12.5, QPointF(kTitleW / 2.0, kTitleH / 2.0), 0.12);
    QLinearGradient ink(0, 1.5, 0, kTitleH - 1.5);
    ink.setColorAt(0.0, QColor(0x4a, 0x4a, 0x4a));
    ink.setColorAt(1.0, QColor(0x1c, 0x1c, 0x1c));
    p.setBrush(ink);
    p.drawPath(title);
    p.end();
    // ARGB32 stores straight alpha, undoing the premultiplication used while painting.
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// The list has a fixed order and fixed content, so repeated runs write the same files.
std::vector<Artwork> drawAll() {
    // Colours are given in BarColours order: rim, light, base, deep.
    const BarColours green{QColor(0x1b, 0x6e, 0x22), QColor(0x9a, 0xea, 0x8c),
                           QColor(0x3c, 0xb4, 0x3c), QColor(0x23, 0x84, 0x29)};
    const BarColours yellow{QColor(0x9c, 0x74, 0x00), QColor(0xff, 0xec, 0x7a),
                            QColor(0xf5, 0xc4, 0x00), QColor(0xc8, 0x93, 0x00)};
    const BarColours red{QColor(0x7e, 0x12, 0x0f), QColor(0xff, 0x8f, 0x82),
                         QColor(0xde, 0x33, 0x2c), QColor(0xa8, 0x1c, 0x18)};

    std::vector<Artwork> all;
    // The ü of the green bar is stored decomposed (u + U+0308), as the program looks it up.
    all.push_back({QString::fromUtf8("Anzeigebalken_gru\xcc\x88n.png"), drawBar(green)});
    all.push_back({u"Anzeigebalken_gelb.png"_s, drawBar(yellow)});
    all.push_back({u"Anzeigebalken_rot.png"_s, drawBar(red)});
    all.push_back({u"Anzeigebalken_alpha.png"_s, pillMask(kBarW, kBarH)});
    all.push_back({u"Grauer_Balken.png"_s, drawGreyBar()});
    all.push_back({u"Grauer_Balken_alpha.png"_s, pillMask(kGreyW, kGreyH)});
    all.push_back({u"button_fragezeichen.png"_s, drawHelpButton()});
    all.push_back({u"button_fragezeichen_alpha.png"_s, circleMask()});
    all.push_back({u"mavericks_header_grafik_1280x116_v1.png"_s, drawHeader()});
    all.push_back({u"SchriftKVK.png"_s, drawTitle(1)});
    all.push_back({u"SchriftKVG.png"_s, drawTitle(2)});
    return all;
}

}  // namespace picturegen
