/*
 * Wraps a QTabWidget whose pages stay empty widgets. Controls placed on a page keep the window as
 * parent and are shown or hidden through ApplyVisibility whenever the current page changes. A flag
 * set around page switches made by code limits Change to switches the user makes. The Change
 * handler is posted through Dispatch rather than called inside the signal.
 */
#include "platform/ui/TabPanel.h"

#include <QTabBar>
#include <QTabWidget>

#include "platform/base/RuntimeException.h"
#include "platform/ui/Dispatch.h"

namespace rb {

TabPanel::TabPanel() : tabs_(new QTabWidget) {
    Attach(tabs_);
    tabs_->setDocumentMode(false);
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int) {
        // Visibility is updated on every switch, whether by code or by the user, before any Change
        // is dispatched.
        ShowPage();
        if (!settingByCode_) Dispatch([this] { Event_Change(); });
    });
}

QWidget* TabPanel::Widget() const {
    return tabs_;
}
int TabPanel::Value() const {
    // tabs_ is a QPointer, so -1 comes back once the QTabWidget has been deleted.
    return tabs_ ? tabs_->currentIndex() : -1;
}
int TabPanel::PanelCount() const {
    return tabs_->count();
}

void TabPanel::SetValue(int page) {
    if (page < 0 || page >= PanelCount()) throw OutOfBoundsException();
    settingByCode_ = true;
    tabs_->setCurrentIndex(page);
    settingByCode_ = false;
}

QString TabPanel::Caption(int page) const {
    if (page < 0 || page >= PanelCount()) throw OutOfBoundsException();
    return tabs_->tabText(page);
}

void TabPanel::Append(const QString& caption) {
    settingByCode_ = true;  // the first page becomes current by itself
    tabs_->addTab(new QWidget, caption);
    settingByCode_ = false;
}

void TabPanel::_AddToPanel(RectControl* control, int page) {
    control->panel_ = this;
    control->panelIndex_ = page;
    members_.push_back(control);
    control->ApplyVisibility();
    control->Widget()->raise();  // pages lie under their controls
}

void TabPanel::_SetProperties(const ControlSpec& props) {
    tabs_->setFont(MacFont(props.font, props.textSize, props.bold, props.italic, props.underline));
    // An out-of-range value is ignored here instead of throwing as SetValue would.
    if (props.value >= 0 && props.value < PanelCount()) SetValue(props.value);
    RectControl::_SetProperties(props);
}

void TabPanel::ShowPage() {
    for (RectControl* control : members_) control->ApplyVisibility();
}

}  // namespace rb
