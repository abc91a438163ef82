#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "platform/base/Picture.h"
#include "platform/base/Runtime.h"

class QLabel;
class QPushButton;
class QProgressBar;

namespace rb {

class Window;
class TabPanel;

// The property record a layout applies to one control. Fields a class has no use for are
// ignored by it.
struct ControlSpec {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QString text;
    QString font = QStringLiteral("System");
    double textSize = 0;  // 0: the font's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor textColor;  // invalid: the platform's default
    bool visible = true;
    bool enabled = true;
    bool multiline = false;
    bool readOnly = false;
    int textAlign = 0;  // Label::Align*
    bool lockLeft = false;
    bool lockTop = false;
    bool lockRight = false;
    bool lockBottom = false;
    bool scrollbarVertical = true;
    bool scrollbarHorizontal = false;
    bool spellCheck = false;
    bool cancel = false;  // the window's cancel button: Escape presses it
    int value = 0;        // a tab panel's shown page, a pop-up menu's selected row
};

// Font for a Mac font name at a Mac size: "System" is the UI font at 13 px, "SmallSystem"
// 11 px; names with "Bold" come out bold. Sizes are pixels so text fits Mac-designed boxes.
QFont MacFont(const QString& name, double size, bool bold, bool italic, bool underline);

// A control placed in a window's content area.
class RectControl {
  public:
    RectControl() = default;
    virtual ~RectControl();
    RectControl(const RectControl&) = delete;
    RectControl& operator=(const RectControl&) = delete;

    QString Name() const { return name_; }
    rb::Window* Window() const { return window_; }
    virtual QWidget* Widget() const = 0;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // The control's own visibility; it shows only while its tab panel page is shown too.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // The tab panel the control lies on (nullptr: the window) and the page there.
    TabPanel* Panel() const { return panel_; }
    int PanelIndex() const { return panelIndex_; }
    bool Enabled() const;
    void SetEnabled(bool enabled);

    bool LockLeft = false;
    bool LockTop = false;
    bool LockRight = false;
    bool LockBottom = false;

    // Applies the property record; subclasses take what they need and call this.
    virtual void _SetProperties(const ControlSpec& props);

    // Asks for the control to be redrawn (erasing first when `eraseBackground`).
    void Invalidate(bool eraseBackground = true);

    // Raised once, after the window has made all its controls.
    virtual void Event_Open() {
        if (OnOpen) OnOpen(*this);
    }
    std::function<void(RectControl&)> OnOpen;

    // Menu commands this control takes while it has the focus (true = handled).
    void _AddMenuHandler(const QString& name, std::function<bool()> handler) {
        menuHandlers_[name] = std::move(handler);
    }
    const std::function<bool()>* MenuHandler(const QString& name) const {
        auto it = menuHandlers_.find(name);
        return it == menuHandlers_.end() ? nullptr : &it->second;
    }

  protected:
    // Makes `widget` the control's own: the control deletes it when it goes, unless Qt
    // already has (a window deletes its widgets before its controls).
    void Attach(QWidget* widget);

  private:
    friend class Window;
    friend class TabPanel;
    void ApplyVisibility();
    QPointer<QWidget> widget_;
    QString name_;
    rb::Window* window_ = nullptr;
    bool visible_ = true;
    TabPanel* panel_ = nullptr;
    int panelIndex_ = -1;
    std::map<QString, std::function<bool()>> menuHandlers_;
    LiveObject live_;
};

class Label : public RectControl {
  public:
    enum { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };

    Label();
    QWidget* Widget() const override;

    int TextAlign() const { return align_; }
    void SetTextAlign(int align);

    QString Text() const { return text_; }
    void SetText(const QString& text);
    int TextUnit = 0;
    void SetTextSize(double size);
    void _SetProperties(const ControlSpec& props) override;

  private:
    void ApplyFont();
    QPointer<QLabel> label_;
    QString text_;
    int align_ = AlignDefault;
    QString font_ = QStringLiteral("System");
    double size_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
};

class PushButton : public RectControl {
  public:
    PushButton();
    QWidget* Widget() const override;

    QString Caption() const;
    void SetCaption(const QString& caption);
    int TextUnit = 0;
    void _SetProperties(const ControlSpec& props) override;
    // Presses the button as a click would (raises Action).
    void Push();
    // The window's cancel button: Escape presses it.
    bool Cancel = false;

    virtual void Event_Action() {
        if (OnAction) OnAction(*this);
    }
    std::function<void(PushButton&)> OnAction;

  private:
    QPointer<QPushButton> button_;
};

// A drawing surface: shows its Backdrop, then what Paint draws; takes mouse clicks.
class Canvas : public RectControl {
  public:
    Canvas();
    QWidget* Widget() const override;

    PicturePtr Backdrop() const { return backdrop_; }
    void SetBackdrop(PicturePtr picture);

    virtual void Event_Paint(Graphics& g) {
        if (OnPaint) OnPaint(*this, g);
    }
    // True makes the MouseUp of the same click come to this canvas, wherever it is released.
    virtual bool Event_MouseDown(int x, int y) {
        return OnMouseDown ? OnMouseDown(*this, x, y) : false;
    }
    virtual void Event_MouseUp(int x, int y) {
        if (OnMouseUp) OnMouseUp(*this, x, y);
    }
    std::function<void(Canvas&, Graphics&)> OnPaint;
    std::function<bool(Canvas&, int, int)> OnMouseDown;
    std::function<void(Canvas&, int, int)> OnMouseUp;

    // Renders the canvas as it would be painted (tests, screenshots).
    QImage Render();

  private:
    friend class CanvasWidget;
    void PaintInto(QPaintDevice* device);
    QPointer<QWidget> widget_;
    PicturePtr backdrop_;
    bool tracking_ = false;
};

// Value and Maximum read back as set, in any order; the bar shows the value within 0 to the
// maximum, and a maximum of 0 as an empty bar (not as a busy indicator).
class ProgressBar : public RectControl {
  public:
    ProgressBar();
    QWidget* Widget() const override;
    int Maximum() const { return maximum_; }
    void SetMaximum(int maximum);
    int Value() const { return value_; }
    void SetValue(int value);

  private:
    void Show();
    QPointer<QProgressBar> bar_;
    int maximum_ = 100;
    int value_ = 0;
};

// Constructs a control of class C for a layout table.
using ControlFactory = std::unique_ptr<RectControl> (*)();
template <class C>
std::unique_ptr<RectControl> Make() {
    return std::make_unique<C>();
}

}  // namespace rb
