#include "platform/base/Services.h"

#include <atomic>

namespace rb {

namespace {

// Installed on the main thread; atomic so that a thread of ours may read it too.
std::atomic<const Services*> installed{nullptr};

}  // namespace

const Services& CurrentServices() {
    if (const Services* services = installed.load()) return *services;
    static const Services real;
    return real;
}

ScopedServices::ScopedServices(const Services& services) : previous_(installed.load()) {
    installed.store(&services);
}

ScopedServices::~ScopedServices() {
    installed.store(previous_);
}

}  // namespace rb
