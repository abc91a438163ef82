#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/MainWindow.h"
#include "mock/FakeServices.h"
#include "support/ReportResponder.h"

namespace apptest {

// Names parameterised cases after their `name` field.
struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

// The bundle the build assembled (its pictures are the real ones).
QString BuiltBundleDir();
QString BuiltResourcesDir();

// Writes a flat XML property list of string values.
void WritePlist(const QString& path, const QMap<QString, QString>& values);

// A throw-away application bundle: Contents/Info.plist (no SUFeedURL, so an update check
// never goes to the network), an empty Contents/MacOS, and Contents/Resources with copies of
// the built pictures and, optionally, an update framework folder.
class BundleFixture {
  public:
    struct Options {
        bool pictures = true;
        bool updater = true;
    };
    BundleFixture();
    explicit BundleFixture(Options options);

    QString ExecutablePath() const;  // Contents/MacOS/Kelvaro (the file itself is not made)
    QString ResourcesPath() const;
    QString ResourcePath(const QString& name) const;
    // Copies one picture of the built bundle into this one again.
    bool RestorePicture(const QString& name) const;

  private:
    QTemporaryDir dir_;
};

// What the readiness tests will find: the machine facts, the system version (nullopt: no
// SystemVersion.plist) and whether the App Store application is installed.
struct Machine {
    FakeSystemInfo info;
    std::optional<QString> osVersion = QStringLiteral("10.8.5");
    bool appStore = true;
};

// A Mac root folder laid out for `machine`.
class MacRootFixture {
  public:
    explicit MacRootFixture(const Machine& machine);
    MacRootFixture(const MacRootFixture&) = delete;
    MacRootFixture& operator=(const MacRootFixture&) = delete;
    QString Path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
};

// Base of the application tests: a fresh runtime, the real App object registered, the
// executable inside the built bundle, the fake machine's facts, the log, message boxes and
// opened addresses captured. Windows are closed and deleted afterwards.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Lays out the Mac root for `machine` and opens the main window, which runs the
    // readiness tests.
    MainWindow* OpenMainWindow();

    // Log lines equal to `line`.
    int LogCount(const QString& line) const;
    // Log lines that start with `prefix`.
    QStringList LogStartingWith(const QString& prefix) const;

    // The machine's services (the Mac root is the real one until OpenMainWindow).
    FakeServices fakes;
    rb::Services& services = fakes.services;
    App app;
    Machine machine;
    QStringList& log = fakes.log.lines;
    QStringList& messages = fakes.desktop.messages;
    QStringList& urls = fakes.desktop.urls;
    // Report windows are closed as they appear; the alert after one answers "Continue".
    testsupport::ReportResponder reports;
    std::vector<rb::MessageDialog>& alerts = fakes.desktop.dialogs;

  private:
    std::unique_ptr<MacRootFixture> root_;
};

}  // namespace apptest
