#pragma once

#include "mock/FakeClock.h"
#include "mock/FakeDesktop.h"
#include "mock/FakeFeedTransport.h"
#include "mock/FakeFileManager.h"
#include "mock/FakeLog.h"
#include "mock/FakeNameResolver.h"
#include "mock/FakeProcessHandlers.h"
#include "mock/FakeProcessRunner.h"
#include "mock/FakeSaveDialog.h"
#include "mock/FakeSystemInfo.h"
#include "platform/base/Services.h"

// The services in use, copied and installed while the object lives: change `services` to
// replace members for this scope only.
//   ServicesLayer layer;
//   layer.services.macRoot = tree.Root();
class ServicesLayer {
  public:
    rb::Services services = rb::CurrentServices();

  private:
    rb::ScopedServices scope_{services};
};

// One fake of every machine service, installed while the object lives. The Mac root and the
// executable path stay what they were until a test sets them in `services`; the crash
// reporter installs no process-wide handlers. The network is left to the test: one that connects
// installs mock/InProcessNetwork.h's module (it links kelvaro_qtnetwork).
class FakeServices {
  public:
    FakeSystemInfo systemInfo;
    FakeDesktop desktop;
    FakeLog log;
    FakeNameResolver resolver;
    FakeSaveDialog saveDialog;
    FakeClock clock;
    FakeProcessRunner processRunner;
    FakeProcessHandlers processHandlers;
    FakeFileManager fileManager;
    FakeFeedTransport feedTransport;
    rb::Services services = WithFakes();

  private:
    rb::Services WithFakes() {
        rb::Services s = rb::CurrentServices();
        s.systemInfo = &systemInfo;
        s.desktop = &desktop;
        s.log = &log;
        s.resolver = &resolver;
        s.saveDialog = &saveDialog;
        s.clock = &clock;
        s.processHandlers = &processHandlers;
        s.processRunner = &processRunner;
        s.fileManager = &fileManager;
        s.feedTransport = &feedTransport;
        return s;
    }
    rb::ScopedServices scope_{services};
};
