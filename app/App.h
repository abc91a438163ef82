#pragma once

#include <memory>

#include "platform/ui/Application.h"

class MenuBar1;
namespace rb {
class SUUpdaterMBS;
}

// The application object: installs the crash handlers and starts the update check at
// start-up, and hands every escaped exception to the crash reporter.
class App : public rb::Application {
  public:
    App();
    ~App() override;

    // The registered application object.
    static App* Instance();

    void Event_Open() override;
    bool Event_UnhandledException(const rb::RuntimeException& error) override;
    virtual bool _AppleAbout_Action();
    virtual bool _AboutUpdate_Action();

  private:
    void InitUpdate();

    std::unique_ptr<MenuBar1> menuBar_;
    std::unique_ptr<rb::SUUpdaterMBS> u;
};
