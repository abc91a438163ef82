#pragma once

#include "platform/ui/Menu.h"

// The program's only menu bar: "Ablage" and "Bearbeiten". Items carry names; handlers are
// bound by name elsewhere.
class MenuBar1 : public rb::MenuBar {
  public:
    MenuBar1();
    virtual void Untitled0();  // the "Ablage" menu
    virtual void Untitled1();  // the "Bearbeiten" menu

    // The application's menu bar (the App makes it and keeps it for its lifetime).
    static MenuBar1* Instance();
};
