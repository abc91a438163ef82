#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "mock/FakeServices.h"
#include "mock/InProcessNetwork.h"
#include "platform/ui/Application.h"
#include "reporting/BugReporter.h"
#include "shell/Settings.h"
#include "support/ScriptedHttpServer.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Names parameterised cases after their `name` field.
struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return info.param.name;
    }
};

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}
inline QStringList Us(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines) out << QString::fromUtf8(line);
    return out;
}

// The window's private parts, for tests.
struct BugReporterAccess {
    static void SetClassificationBugReport(BugReporter& w) { w.SetClassificationBugReport(); }
    static void SetClassificationFeatureRequest(BugReporter& w) {
        w.SetClassificationFeatureRequest();
    }
    static void DisableSteps(BugReporter& w) { w.DisableSteps(); }
    static void CheckSending(BugReporter& w) { w.CheckSending(); }
    static void DoSave(BugReporter& w) { w.DoSave(); }
    static QStringList MakeReport(BugReporter& w) { return w.MakeReport(); }
    static void SetDetails(BugReporter& w, const QString& context,
                           const rb::RuntimeException* exception, const rb::FolderItemPtr& log) {
        w.SetDetails(context, exception, log);
    }
    static QString FormatMemory(double bytes) { return BugReporter::FormatMemory(bytes); }
    static QString DateString(BugReporter& w, const std::optional<rb::Date>& date) {
        return w.DateString(date);
    }
    static QString GetExceptionName(const rb::RuntimeException& e) {
        return BugReporter::GetExceptionName(e);
    }
    static bool HaveInternet(BugReporter& w) { return w.HaveInternet; }
    static void SetUploadAddress(BugReporter& w, const QString& url) { w.uploadAddress_ = url; }
    static QString UploadAddress(BugReporter& w) { return w.uploadAddress_; }
    static QString kComputer(const QString& language) { return BugReporter::kComputer(language); }
    static void SetPresets(const QString& company, bool companyReadOnly, const QString& email,
                           bool emailReadOnly) {
        BugReporter::CompanyName = company;
        BugReporter::CompanyNameReadOnly = companyReadOnly;
        BugReporter::EmailAddress = email;
        BugReporter::EmailAddressReadonly = emailReadOnly;
    }
    static void SetCustomData(const QString& text) { BugReporter::CustomData = text; }

    template <class C>
    static C* Control(BugReporter& w, const char* name) {
        return w.ControlAs<C>(QString::fromLatin1(name));
    }
};

using ReportServer = testsupport::ScriptedHttpServer;

// A test application in a throw-away bundle, the fake machine, and report windows made as an
// entry point makes them (built, then prepared by the test).
class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("Kelvaro.app/Contents/MacOS")));
        WriteInfoPlist();
        exePath = dir.filePath(QStringLiteral("Kelvaro.app/Contents/MacOS/Kelvaro"));
        QFile exe(exePath);
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write(QByteArray(1234, '\x7f'));
        exe.close();
        fakes.services.executablePath = exePath;
        rb::RuntimeRegisterAppObject(&app);
        BugReporterAccess::SetPresets(QString(), false, QString(), false);
        BugReporterAccess::SetCustomData(QString());
        // Online: every probe host answers, the report host is this machine.
        for (const QString& host : settings::ProbeHosts())
            fakes.resolver.addresses[host] = QStringLiteral("127.0.0.1");
    }
    void TearDown() override {
        rb::CloseAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rb::RuntimeRegisterAppObject(nullptr);
    }

    void WriteInfoPlist() {
        QFile plist(dir.filePath(QStringLiteral("Kelvaro.app/Contents/Info.plist")));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleGetInfoString</key><string>Kelvaro 1.0.0, © 2026 Brisanthe</string>
<key>CFBundleShortVersionString</key><string>1.0.0</string>
<key>CFBundleVersion</key><string>7</string>
<key>CFBundlePackageType</key><string>APPL</string>
<key>CFBundleSignature</key><string>????</string>
</dict></plist>
)");
    }

    // A new window, built and hidden, as an entry point gets it.
    BugReporter* NewWindow() {
        auto* w = new BugReporter;
        w->Build();
        windows.push_back(w);
        return w;
    }
    // A bug report ready to be shown: reason, details, classification, probe.
    BugReporter* BugReport() {
        BugReporter* w = NewWindow();
        Get<rb::Label>(*w, "Reason")
            ->SetText(QStringLiteral("Please enter your bug report in this form:"));
        BugReporterAccess::SetDetails(*w, QString(), nullptr, nullptr);
        BugReporterAccess::SetClassificationBugReport(*w);
        BugReporterAccess::CheckSending(*w);
        return w;
    }
    // Points the window's upload at the local server under the report host's name.
    void UploadTo(BugReporter& w, const ReportServer& server) {
        BugReporterAccess::SetUploadAddress(w,
                                            QStringLiteral("http://%1:%2/cgi-bin/bugreporter.php")
                                                .arg(settings::ReportHost())
                                                .arg(server.Port()));
    }

    template <class C>
    static C* Get(BugReporter& w, const char* name) {
        return BugReporterAccess::Control<C>(w, name);
    }

    static bool IsOpen(const QPointer<BugReporter>& w) { return w && !w->Closed(); }

    QTemporaryDir dir;
    QString exePath;
    FakeServices fakes;
    InProcessNetwork network{fakes.services};
    rb::Application app;
    std::vector<QPointer<BugReporter>> windows;
};
