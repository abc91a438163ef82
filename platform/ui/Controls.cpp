/*
 * Implements the controls on Qt widgets. Each RectControl owns one widget handed to it through
 * Attach, and reads and writes its geometry and enabled state straight on that widget. Visibility
 * combines the control's own flag with whether its tab panel page is shown. A subclass's
 * _SetProperties applies its own fields and then calls the base, which sets geometry, locks,
 * enabled and visible. Clicks, paints and mouse events from the widgets run their handlers through
 * Dispatch, so exceptions they raise are handled like any framework event.
 */
#include "platform/ui/Controls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/Dispatch.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/Window.h"

namespace rb {

// The family is the same for every name; the name only picks the default size and adds bold. A
// size of 0 or less gives 11 px for "SmallSystem" and 13 px otherwise. Sizes are rounded, and the
// result is at least 1, so 12.6 gives 13 px and 0.3 gives 1 px.
QFont MacFont(const QString& name, double size, bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("DejaVu Sans"));
    double px = size;
    if (px <= 0) px = name == QLatin1String("SmallSystem") ? 11 : 13;
    font.setPixelSize(qMax(1, qRound(px)));
    font.setBold(bold || name.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

// ---- RectControl ----

RectControl::~RectControl() {
    // widget_ is a QPointer, so data() is null once Qt has deleted the widget, and deleting null
    // does nothing.
    delete widget_.data();
}

void RectControl::Attach(QWidget* widget) {
    // Closing the widget must not delete it, because the control keeps it and deletes it itself.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget_ = widget;
}

int RectControl::Left() const {
    return Widget()->x();
}
int RectControl::Top() const {
    return Widget()->y();
}
int RectControl::Width() const {
    return Widget()->width();
}
int RectControl::Height() const {
    return Widget()->height();
}
// move needs both coordinates, so the setters pass the current value of the other one, and resize
// does the same for size.
void RectControl::SetLeft(int left) {
    Widget()->move(left, Top());
}
void RectControl::SetTop(int top) {
    Widget()->move(Left(), top);
}
void RectControl::SetWidth(int width) {
    Widget()->resize(width, Height());
}
void RectControl::SetHeight(int height) {
    Widget()->resize(Width(), height);
}

void RectControl::SetVisible(bool visible) {
    visible_ = visible;
    ApplyVisibility();
}

void RectControl::ApplyVisibility() {
    QWidget* widget = Widget();
    if (widget == nullptr) return;  // the window is being torn down
    // With panelIndex_ 2 and the panel showing page 1, the widget is hidden even though visible_
    // stays true, so Visible() still reports true.
    const bool pageShown = panel_ == nullptr || panel_->Value() == panelIndex_;
    widget->setVisible(visible_ && pageShown);
}

bool RectControl::Enabled() const {
    return Widget()->isEnabled();
}
void RectControl::SetEnabled(bool enabled) {
    Widget()->setEnabled(enabled);
}

// Visibility is applied last, after geometry, locks and enabled state.
void RectControl::_SetProperties(const ControlSpec& props) {
    Widget()->setGeometry(props.left, props.top, props.width, props.height);
    LockLeft = props.lockLeft;
    LockTop = props.lockTop;
    LockRight = props.lockRight;
    LockBottom = props.lockBottom;
    SetEnabled(props.enabled);
    SetVisible(props.visible);
}

// The erase flag is ignored; update() only schedules a repaint through the event loop.
void RectControl::Invalidate(bool) {
    Widget()->update();
}

// ---- Label ----

Label::Label() : label_(new QLabel) {
    label_->setTextFormat(Qt::PlainText);
    Attach(label_);
}

QWidget* Label::Widget() const {
    return label_;
}

void Label::SetText(const QString& text) {
    text_ = text;
    // Paragraphs come separated by carriage returns; the label shows them as line breaks.
    QString shown = text;
    // "\r\n" is replaced first so that a CRLF pair becomes one line break, not two: "a\r\nb"
    // becomes "a\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label_->setText(shown);
}

void Label::SetTextAlign(int align) {
    align_ = align;
    // AlignDefault and AlignLeft both map to left alignment.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (align == AlignCenter) horizontal = Qt::AlignHCenter;
    if (align == AlignRight) horizontal = Qt::AlignRight;
    // Only the horizontal bits change; the vertical alignment already set by _SetProperties is
    // kept.
    label_->setAlignment(horizontal | (label_->alignment() & Qt::AlignVertical_Mask));
}

void Label::SetTextSize(double size) {
    size_ = size;
    ApplyFont();
}

void Label::ApplyFont() {
    label_->setFont(MacFont(font_, size_, bold_, italic_, underline_));
}

void Label::_SetProperties(const ControlSpec& props) {
    font_ = props.font;
    // A textSize of 0 keeps the current size; if that is still 0, MacFont picks the font's
    // default.
    if (props.textSize > 0) size_ = props.textSize;
    bold_ = props.bold;
    italic_ = props.italic;
    underline_ = props.underline;
    ApplyFont();
    if (props.textColor.isValid()) {
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, props.textColor);
        label_->setPalette(palette);
    }
    label_->setWordWrap(props.multiline);
    // This must come before SetTextAlign, which keeps only these vertical bits. Multiline text
    // sits at the top, single-line text is centred vertically.
    label_->setAlignment(props.multiline ? Qt::AlignLeft | Qt::AlignTop
                                         : Qt::AlignLeft | Qt::AlignVCenter);
    SetTextAlign(props.textAlign);
    // text_ keeps the text as given; only the shown copy has its line breaks converted.
    SetText(props.text);
    RectControl::_SetProperties(props);
}

// ---- PushButton ----

PushButton::PushButton() : button_(new QPushButton) {
    Attach(button_);
    // Keeps the button from becoming the default button when it gets the focus.
    button_->setAutoDefault(false);
    // The lambda captures this; the connection lasts only as long as the button, which the control
    // owns.
    QObject::connect(button_, &QPushButton::clicked,
                     [this] { Dispatch([this] { Event_Action(); }); });
}

QWidget* PushButton::Widget() const {
    return button_;
}
QString PushButton::Caption() const {
    return button_->text();
}
void PushButton::SetCaption(const QString& caption) {
    button_->setText(caption);
}

void PushButton::_SetProperties(const ControlSpec& props) {
    button_->setFont(
        MacFont(props.font, props.textSize, props.bold, props.italic, props.underline));
    SetCaption(props.text);
    Cancel = props.cancel;
    RectControl::_SetProperties(props);
}

void PushButton::Push() {
    // click() emits clicked, so Push raises Action through the same Dispatch path as a real click.
    button_->click();
}

// ---- Canvas ----

class CanvasWidget : public QWidget {
  public:
    explicit CanvasWidget(Canvas* canvas) : canvas_(canvas) {}

  protected:
    void paintEvent(QPaintEvent*) override { canvas_->PaintInto(this); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint p = event->position().toPoint();
        // The handler's result decides whether the release is delivered; if the handler throws,
        // the fallback false applies. Qt sends the release to the widget that got the press,
        // wherever the mouse is.
        canvas_->tracking_ =
            DispatchResult<bool>([&] { return canvas_->Event_MouseDown(p.x(), p.y()); }, false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !canvas_->tracking_) return;
        // Cleared before dispatching, so a MouseUp that throws cannot leave tracking on for the
        // next click.
        canvas_->tracking_ = false;
        const QPoint p = event->position().toPoint();
        Dispatch([&] { canvas_->Event_MouseUp(p.x(), p.y()); });
    }

  private:
    Canvas* canvas_;
};

Canvas::Canvas() : widget_(new CanvasWidget(this)) {
    Attach(widget_);
}

QWidget* Canvas::Widget() const {
    return widget_;
}

void Canvas::SetBackdrop(PicturePtr picture) {
    backdrop_ = std::move(picture);
    Invalidate();
}

void Canvas::PaintInto(QPaintDevice* device) {
    {
        // The painter lives in its own scope so it has ended before Event_Paint's Graphics paints
        // the same device; a device takes one active painter at a time.
        QPainter painter(device);
        // The backdrop is stretched to the control's current size.
        if (backdrop_) painter.drawImage(QRect(0, 0, Width(), Height()), backdrop_->Composited());
    }
    Dispatch([&] {
        Graphics g(device, Width(), Height());
        Event_Paint(g);
    });
}

QImage Canvas::Render() {
    // A zero width or height would give a null image, so each side is at least 1 pixel.
    QImage image(qMax(1, Width()), qMax(1, Height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    PaintInto(&image);
    return image;
}

// ---- ProgressBar ----

ProgressBar::ProgressBar() : bar_(new QProgressBar) {
    bar_->setTextVisible(false);
    Show();
    Attach(bar_);
}

QWidget* ProgressBar::Widget() const {
    return bar_;
}
void ProgressBar::SetMaximum(int maximum) {
    maximum_ = maximum;
    Show();
}
void ProgressBar::SetValue(int value) {
    value_ = value;
    Show();
}
// With maximum_ 0 the range is 0..1 and the value 0, so the bar is empty. With maximum_ 50, a
// value_ of 80 shows 50 and a value_ of -5 shows 0.
void ProgressBar::Show() {
    // QProgressBar drops a value outside its range and animates an empty range.
    const int maximum = qMax(1, maximum_);
    // On each visible step QProgressBar repaints at once, and with it everything waiting to be
    // painted in its window; callers on a timer leave the painting to the event loop.
    const bool updates = bar_->updatesEnabled();
    bar_->setUpdatesEnabled(false);
    bar_->setRange(0, maximum);
    bar_->setValue(maximum_ <= 0 ? 0 : qBound(0, value_, maximum));
    // The earlier state is restored rather than forced on, so a caller that disabled updates keeps
    // them disabled.
    bar_->setUpdatesEnabled(updates);
}

}  // namespace rb
