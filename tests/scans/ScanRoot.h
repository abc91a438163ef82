#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <vector>

#include "mock/FakeFileManager.h"
#include "mock/FakeServices.h"
#include "mock/RecordingProcessRunner.h"
#include "platform/ui/Window.h"
#include "support/MacFixtures.h"

// A scratch Mac volume with builders for what the scans look for. Paths are relative to the
// volume's root; tests install Root() as the services' Mac root.
class ScanRoot {
  public:
    ScanRoot() = default;
    ~ScanRoot() { fixtures::RemoveContents(dir_.path()); }
    ScanRoot(const ScanRoot&) = delete;
    ScanRoot& operator=(const ScanRoot&) = delete;

    QString Root() const { return dir_.path(); }
    QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

    // A bundle at `relative` whose executable holds `archs` (one: a thin file) of `type`.
    bool Bundle(const QString& relative, const QString& identifier,
                const std::vector<fixtures::Arch>& archs, fixtures::MachOType type) const {
        const QByteArray code = archs.size() == 1 ? fixtures::ThinMachO(archs.front(), type)
                                                  : fixtures::UniversalMachO(archs, type);
        return fixtures::MakeBundle(Path(relative), identifier, code);
    }
    bool App(const QString& relative, const std::vector<fixtures::Arch>& archs) const {
        return Bundle(relative, QStringLiteral("example.app"), archs,
                      fixtures::MachOType::Executable);
    }
    bool MakeDir(const QString& relative) const { return QDir().mkpath(Path(relative)); }
    bool Write(const QString& relative, const QByteArray& bytes) const {
        return fixtures::WriteFile(Path(relative), bytes);
    }

  private:
    QTemporaryDir dir_;
};

// What the tests of both scan windows run on: the scratch volume as the Mac root, the real
// `file` tool with every command noted, and a log and a file manager that record. Every window
// is closed and gone after each test.
class ScanWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        layer.services.macRoot = root.Root();
        layer.services.processRunner = &runner;
        layer.services.log = &log;
        layer.services.fileManager = &fileManager;
    }
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScanRoot root;
    RecordingProcessRunner runner;
    FakeLog log;
    FakeFileManager fileManager;
    ServicesLayer layer;
};
