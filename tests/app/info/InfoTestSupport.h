#pragma once

// Shared set-up of the explanation and About window tests: a registered App whose executable
// lies in a bundle, a quiet log and a way to end a window for good.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QString>

#include "app/App.h"
#include "mock/FakeLog.h"
#include "platform/base/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace infotest {

// The built bundle's executable path (the file itself need not exist).
inline QString BundleExecutable(const QString& bundle = QStringLiteral(KELVARO_TEST_BUNDLE_DIR)) {
    return bundle + QStringLiteral("/Contents/MacOS/Kelvaro");
}

// The services these tests run with, installed for the whole process: a quiet log, the rest
// real until a test suite sets them.
inline rb::Services& Services() {
    static FakeLog quiet;
    static rb::Services services{.log = &quiet};
    static rb::ScopedServices installed(services);
    return services;
}

// Registers one App for the whole process (its windows look it up) and silences the log.
inline void RegisterApp() {
    static App* app = [] {
        auto* a = new App();  // lives as long as the process
        rb::RuntimeRegisterAppObject(a);
        return a;
    }();
    (void)app;
    Services();
}

// Points the executable into `bundle`.
inline void UseBundle(const QString& bundle = QStringLiteral(KELVARO_TEST_BUNDLE_DIR)) {
    Services().executablePath = BundleExecutable(bundle);
}

// Runs the deletions that closing windows has queued.
inline void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes `w` (when still there) and deletes it.
inline void CloseAndDelete(rb::Window* w) {
    QPointer<rb::Window> guard(w);
    if (guard) guard->Close();
    FlushDeletes();
}

}  // namespace infotest
