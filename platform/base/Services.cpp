#include "platform/base/Services.h"

#include <atomic>

namespace rb {

namespace {

// Read from any thread (the update check runs in the background); installed on the main one.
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
