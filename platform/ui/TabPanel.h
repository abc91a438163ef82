#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/Controls.h"

class QTabWidget;

namespace rb {

// Pages with tabs. Controls placed on a page stay the window's controls (window
// coordinates) and show only while their page is shown.
class TabPanel : public RectControl {
  public:
    TabPanel();
    QWidget* Widget() const override;

    // The page shown, from 0.
    int Value() const;
    // Shows `page`; raises no Change. OutOfBoundsException for a page that does not exist.
    void SetValue(int page);
    int PanelCount() const;
    QString Caption(int page) const;
    void Append(const QString& caption);

    // Places `control` on `page`.
    void _AddToPanel(RectControl* control, int page);
    void _SetProperties(const ControlSpec& props) override;

    // Raised when the user switches the page (not when code sets Value).
    virtual void Event_Change() {
        if (OnChange) OnChange(*this);
    }
    std::function<void(TabPanel&)> OnChange;

  private:
    void ShowPage();
    QPointer<QTabWidget> tabs_;
    std::vector<RectControl*> members_;
    bool settingByCode_ = false;
};

}  // namespace rb
