#pragma once

#include "platform/base/Services.h"
#include "platform/networkplugin/QtNetworkModule.h"

// The network module linked into the test instead of the bundle's plug-in, installed into
// `services` while the object lives. Not a fake: connections are real (tests talk to servers of
// their own on this machine); the names they connect to come from the installed resolver.
// Tests that use it link kelvaro_qtnetwork.
class InProcessNetwork {
  public:
    explicit InProcessNetwork(rb::Services& services) : services_(services) {
        previous_ = services_.network;
        services_.network = &module_;
    }
    ~InProcessNetwork() { services_.network = previous_; }
    InProcessNetwork(const InProcessNetwork&) = delete;
    InProcessNetwork& operator=(const InProcessNetwork&) = delete;

  private:
    rb::QtNetworkModule module_;
    rb::Services& services_;
    rb::NetworkModule* previous_ = nullptr;
};
