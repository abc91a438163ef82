#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace rb {

// A menu, menu item or separator ("-"), with its sub-items.
class MenuItem {
  public:
    MenuItem() = default;
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString Name;
    QString Text;
    bool AutoEnable = true;
    // "Cmd+W" style; the Command key is Ctrl here. Empty: none.
    QString KeyboardShortcut;

    bool IsSeparator() const { return Text == QLatin1String("-"); }

    void Append(std::unique_ptr<MenuItem> item);
    int Count() const { return static_cast<int>(items_.size()); }
    MenuItem* Item(int index) const;
    // The direct sub-item named `name`, or nullptr.
    MenuItem* Child(const QString& name) const;
    // The item named `name` anywhere below this one, or nullptr.
    MenuItem* _Lookup(const QString& name) const;

  private:
    std::vector<std::unique_ptr<MenuItem>> items_;
};

// An entry of the application menu (About, update check).
class AppleMenuItem : public MenuItem {};
// The quit command: quits when no handler takes it.
class QuitMenuItem : public MenuItem {};
// The menu bar: its items are the menu titles.
class MenuBar : public MenuItem {};

}  // namespace rb
