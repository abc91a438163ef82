/*
 * Fills the main window's readiness rows. Event_Open runs Test once, and each step reads one
 * machine value, writes it into its i label and sets its o canvas to a green, yellow or red bar
 * picture. TestModell relies on CheckModell first splitting the model name into the ModelType,
 * ModelMajor and ModelMinor fields. An exception escaping one step ends Test there, so the rows
 * after it keep their layout contents. The buttons and "?" canvases open the program, forum,
 * extension and explanation windows, and closing this window quits the application.
 */
#include "app/MainWindow.h"

#include <optional>

#include "platform/base/FolderItem.h"
#include "platform/base/Strings.h"
#include "platform/base/System.h"
#include "platform/base/Volumes.h"
#include "platform/os/Gestalt.h"
#include "platform/os/LaunchServicesMBS.h"
#include "platform/os/OpenCLMBS.h"
#include "platform/os/SystemControlMBS.h"
#include "platform/os/SystemInformationMBS.h"
#include "platform/os/VolumeMBS.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "reporting/ForumFenster.h"
#include "scans/Programme.h"
#include "scans/SystemExtensionsWindow.h"
#include "shell/InfoWindow.h"
#include "shell/Module1.h"
#include "shell/Pictures.h"
#include "shell/Settings.h"

using Module1::MLog;

MainWindow* MainWindow::Instance() {
    return rb::ImplicitInstance<MainWindow>();
}

// ---- events and menu ----

void MainWindow::Event_Open() {
    MLog(QStringLiteral("MainWindow.Open 1"));
    Test();
    MLog(QStringLiteral("MainWindow.Open 2"));
}

// Quitting from here closes the other windows first, as the Quit command does: a scan walking
// in its window's Open event stops at once instead of finishing its walk before the end.
void MainWindow::Event_Close() {
    rb::CloseAllWindows();
    rb::Quit(0);
}

// File > Close in this window quits the application the same way closing it does, and returns true
// to mark the command handled.
bool MainWindow::_FileClose_Action() {
    rb::CloseAllWindows();
    rb::Quit(0);
    return true;
}

// ---- buttons and "?" canvases ----

void MainWindow::PushButton1_Action(rb::PushButton&) {
    Programme::Instance()->Show();
}
void MainWindow::PushButton2_Action(rb::PushButton&) {
    // The key's state now, not when the click began.
    if (rb::Keyboard::AsyncOptionKey()) {
        // With Option held, the forum thread address is handed to ShowURL and the forum window is
        // not shown.
        rb::ShowURL(settings::ForumThreadURL());
        return;
    }
    ForumFenster::Instance()->Show();
    // Otherwise the window is shown first, then its web view loads the same thread address.
    ForumFenster::Instance()->web()->LoadURL(settings::ForumThreadURL());
}
void MainWindow::PushButton3_Action(rb::PushButton&) {
    SystemExtensionsWindow::Instance()->Show();
}

// The nine "?" buttons share one body: a press only claims the click, and the explanation page
// opens when the button is released.
#define KV_HELP_BUTTON(Control, Page)                             \
    bool MainWindow::Control##_MouseDown(rb::Canvas&, int, int) { \
        return true;                                              \
    }                                                             \
    void MainWindow::Control##_MouseUp(rb::Canvas&, int, int) {   \
        InfoWindow::Instance()->Page();                           \
    }
KV_HELP_BUTTON(hCPU, ShowCPU)
KV_HELP_BUTTON(hRAM, ShowRAM)
KV_HELP_BUTTON(hHD, ShowHD)
KV_HELP_BUTTON(hVRAM, ShowVRAM)
KV_HELP_BUTTON(hOpenCL, ShowOpenCL)
KV_HELP_BUTTON(h64, Show64)
KV_HELP_BUTTON(hOS, ShowOS)
KV_HELP_BUTTON(hAppStore, ShowAppStore)
KV_HELP_BUTTON(hModell, ShowModell)
#undef KV_HELP_BUTTON

// ---- the readiness tests ----

void MainWindow::Test() {
    // The steps run in this fixed order, which differs from the declaration order in the header.
    MLog(QStringLiteral("MainWindow.Test 1"));
    TestCPU();
    Test64();
    TestHD();
    TestRAM();
    TestVRAM();
    TestCL();
    TestOS();
    TestAppStore();
    TestModell();
    MLog(QStringLiteral("MainWindow.Test 2"));
}

void MainWindow::TestCPU() {
    MLog(QStringLiteral("MainWindow.TestCPU 1"));
    // CPUSpeed is in Hz. 2400000000 reads as "Intel 2.4 GHz" and is green; 1800000000 or below is
    // yellow. No speed gives red, and the "Intel" prefix is written for any processor.
    const double clock = rb::SystemInformationMBS::CPUSpeed();
    iCPU()->SetText(QStringLiteral("Intel ") +
                    rb::Format(clock / 1000000000.0, QStringLiteral("0.0")) +
                    QStringLiteral(" GHz"));
    oCPU()->SetImage(clock > 1800000000.0 ? Anzeigebalken_grün() : Anzeigebalken_gelb());
    MLog(QStringLiteral("MainWindow.TestCPU 2"));
}

void MainWindow::Test64() {
    MLog(QStringLiteral("MainWindow.Test64 1"));
    if (is64bit()) {
        i64bit()->SetText(QStringLiteral("Ja"));
        o64()->SetImage(Anzeigebalken_grün());
    } else {
        i64bit()->SetText(QStringLiteral("Nein"));
        o64()->SetImage(Anzeigebalken_rot());
    }
    MLog(QStringLiteral("MainWindow.Test64 2"));
}

// A null sysctl result or any exception yields false. A listed family decides directly, and an
// unlisted one falls back to the hw.optional.x86_64 flag.
bool MainWindow::is64bit() {
    MLog(QStringLiteral("MainWindow.is64bit 1"));
    try {
        const auto value =
            rb::SystemControlMBS(rb::SystemControlNameToMIBMBS(QStringLiteral("hw.cpufamily")));
        if (!value) return false;
        // The value is read as one 32-bit little-endian integer at offset 0.
        value->LittleEndian = true;
        const qint32 family = value->Long(0);
        switch (static_cast<quint32>(family)) {
            case 0x73D67300:  // Yonah
                return false;
            case 0x426F69EF:  // Merom
            case 0x78EA4FBC:  // Penryn
            case 0x6B5A4CD2:  // Nehalem
            case 0x573B5EEC:  // Westmere
            case 0x5490B78C:  // Sandy Bridge
            case 0x1F65E835:  // Ivy Bridge
                return true;
            default:
                break;
        }
        rb::System::DebugLog(QStringLiteral("Unknown CPU family: ") + rb::Hex(family));
        // Newer and non-Intel processors have no entry above but may well run 64-bit code:
        // ask the processor itself rather than calling every one of them 32-bit.
        const auto capable = rb::SystemControlMBS(
            rb::SystemControlNameToMIBMBS(QStringLiteral("hw.optional.x86_64")));
        if (!capable) return false;
        capable->LittleEndian = true;
        return capable->Long(0) != 0;
    } catch (...) {
        return false;
    }
}

void MainWindow::TestHD() {
    MLog(QStringLiteral("MainWindow.TestHD 1"));
    // Kilobytes divided by 1000 twice give gigabytes: 25000000 KB free is 25, which is green. From
    // 10 to under 20 is yellow, and below 10 is red. The label shows total, then free, e.g.
    // "500/25 GB".
    const double free =
        static_cast<double>(rb::VolumeFreeSizeKBMBS(rb::Deref(rb::Volume(0)))) / 1000.0 / 1000.0;
    const double total =
        static_cast<double>(rb::VolumeSizeKBMBS(rb::Deref(rb::Volume(0)))) / 1000.0 / 1000.0;
    if (free >= 20)
        oHD()->SetImage(Anzeigebalken_grün());
    else if (free >= 10)
        oHD()->SetImage(Anzeigebalken_gelb());
    else
        oHD()->SetImage(Anzeigebalken_rot());
    iHD()->SetText(rb::Format(total, QStringLiteral("0")) + QStringLiteral("/") +
                   rb::Format(free, QStringLiteral("0")) + QStringLiteral(" GB"));
    MLog(QStringLiteral("MainWindow.TestHD 2"));
}

void MainWindow::TestRAM() {
    MLog(QStringLiteral("MainWindow.TestRAM 1"));
    // Bytes become whole mebibytes: 4 GiB is 4096, green, shown as "4.0 GB". 2048 to 2999 is
    // yellow. 1024 is red and, being at most 1200, is shown as "1024 MB".
    const qint32 mb = rb::ToInt32(rb::SystemInformationMBS::PhysicalRAM() / 1024.0 / 1024.0);
    if (mb >= 3000)
        oRAM()->SetImage(Anzeigebalken_grün());
    else if (mb >= 2000)
        oRAM()->SetImage(Anzeigebalken_gelb());
    else
        oRAM()->SetImage(Anzeigebalken_rot());
    if (mb > 1200)
        iRAM()->SetText(rb::Format(mb / 1024.0, QStringLiteral("0.0")) + QStringLiteral(" GB"));
    else
        iRAM()->SetText(rb::Format(mb, QStringLiteral("0")) + QStringLiteral(" MB"));
    MLog(QStringLiteral("MainWindow.TestRAM 2"));
}

void MainWindow::TestVRAM() {
    MLog(QStringLiteral("MainWindow.TestVRAM 1"));
    // Same conversion as for RAM: 512 is green, 128 yellow, 32 red. Exactly 256 is written as "≥
    // 256 MB", and every other value as its plain number.
    const qint32 mb =
        rb::ToInt32(static_cast<double>(rb::SystemInformationMBS::MacVRAMSize()) / 1024.0 / 1024.0);
    if (mb >= 240)
        oVRAM()->SetImage(Anzeigebalken_grün());
    else if (mb >= 60)
        oVRAM()->SetImage(Anzeigebalken_gelb());
    else
        oVRAM()->SetImage(Anzeigebalken_rot());
    if (mb == 256)
        iVRAM()->SetText(QStringLiteral("\u2265 256 MB"));
    else
        iVRAM()->SetText(rb::Format(mb, QStringLiteral("0")) + QStringLiteral(" MB"));
    MLog(QStringLiteral("MainWindow.TestVRAM 2"));
}

void MainWindow::TestCL() {
    MLog(QStringLiteral("MainWindow.TestCL 1"));
    const auto devices = rb::OpenCLMBS::AllDevices(4);
    // A null device list throws out of Test, so TestOS, TestAppStore and TestModell do not run. An
    // empty list is only yellow, never red.
    if (!devices) throw rb::NilObjectException();
    if (!devices->empty()) {
        iOpenCL()->SetText(QStringLiteral("Ja"));
        oCL()->SetImage(Anzeigebalken_grün());
    } else {
        iOpenCL()->SetText(QStringLiteral("Nein"));
        oCL()->SetImage(Anzeigebalken_gelb());
    }
    MLog(QStringLiteral("MainWindow.TestCL 2"));
}

void MainWindow::TestOS() {
    MLog(QStringLiteral("MainWindow.TestOS 1"));
    qint32 major = 0, minor = 0, patch = 0;
    // The three Gestalt selectors give the version parts; 10, 6 and 8 are shown as "10.6.8".
    rb::System::Gestalt(QStringLiteral("sys1"), major);
    rb::System::Gestalt(QStringLiteral("sys2"), minor);
    rb::System::Gestalt(QStringLiteral("sys3"), patch);
    iOS()->SetText(rb::Str(major) + QStringLiteral(".") + rb::Str(minor) + QStringLiteral(".") +
                   rb::Str(patch));
    // A major of at least 10 with a minor of at least 7 is green. Minor 6 is green from patch 6 up
    // and yellow for patches 0 to 5. Anything else is red. The early returns skip the closing
    // MLog.
    if (major >= 10 && minor >= 7) {
        oOS()->SetImage(Anzeigebalken_grün());
        return;
    }
    if (major >= 10 && minor >= 6) {
        oOS()->SetImage(patch >= 6 ? Anzeigebalken_grün() : Anzeigebalken_gelb());
        return;
    }
    oOS()->SetImage(Anzeigebalken_rot());
    MLog(QStringLiteral("MainWindow.TestOS 2"));
}

void MainWindow::TestAppStore() {
    MLog(QStringLiteral("MainWindow.TestAppStore 1"));
    // The App Store is looked up by its bundle identifier alone; no result gives red and "Fehlt".
    const rb::FolderItemPtr app = rb::LaunchServicesFindApplicationForInfoMBS(
        QString(), QStringLiteral("com.apple.appstore"), QString());
    if (app) {
        iAppStore()->SetText(QStringLiteral("Installiert"));
        oAppStore()->SetImage(Anzeigebalken_grün());
    } else {
        oAppStore()->SetImage(Anzeigebalken_rot());
        iAppStore()->SetText(QStringLiteral("Fehlt"));
    }
    MLog(QStringLiteral("MainWindow.TestAppStore 2"));
}

void MainWindow::TestModell() {
    MLog(QStringLiteral("MainWindow.TestModell 1"));
    const QString model = rb::SystemInformationMBS::MacModel();
    iModell()->SetText(model);
    rb::System::DebugLog(QStringLiteral("Mac Modell: ") + model);
    // CheckModell must run before the table lookup below, because it fills ModelType and
    // ModelMajor.
    CheckModell(model);

    struct Family {
        const char* type;
        std::optional<qint32> greenFrom;  // none: never green
    };
    // Types must match the whole prefix, case-insensitively, so the order here does not matter.
    // "MacBookPro8,1" has type MacBookPro and major 8, which is at least 3, so it is green;
    // "MacBookPro2,2" is red. RackMac is always red, and an unlisted type stays yellow.
    static const Family kFamilies[] = {
        {"MacBookPro", 3}, {"MacBookAir", 2}, {"iMac", 7},     {"MacBook", 5},
        {"MacMini", 3},    {"MacPro", 3},     {"RackMac", {}}, {"XServe", 0},
    };
    rb::PicturePtr verdict = Anzeigebalken_gelb();
    for (const Family& f : kFamilies) {
        if (ModelType.compare(QLatin1String(f.type), Qt::CaseInsensitive) == 0) {
            verdict = f.greenFrom && ModelMajor >= *f.greenFrom ? Anzeigebalken_grün()
                                                                : Anzeigebalken_rot();
            break;
        }
    }
    oModell()->SetImage(verdict);
    MLog(QStringLiteral("MainWindow.TestModell 2"));
}

void MainWindow::CheckModell(const QString& model) {
    MLog(QStringLiteral("MainWindow.CheckModell 1"));
    // Len and Mid count from 1. Characters are appended to ModelType until the first digit, and
    // Val then reads the leading number from there, so "iMac12,2" gives major 12. A model with no
    // digit puts the whole name into ModelType and leaves ModelMajor unchanged.
    for (qsizetype i = 1; i <= rb::Len(model); ++i) {
        const QString c = rb::Mid(model, i, 1);
        if (rb::Asc(c) >= rb::Asc(QStringLiteral("0")) &&
            rb::Asc(c) <= rb::Asc(QStringLiteral("9"))) {
            ModelMajor = rb::ToInt32(rb::Val(rb::Mid(model, i)));
            // Every comma sets ModelMinor from the text after it, so the last comma wins; without
            // a comma, ModelMinor keeps its value.
            for (qsizetype j = i + 1; j <= rb::Len(model); ++j) {
                if (rb::Mid(model, j, 1) == QLatin1String(","))
                    ModelMinor = rb::ToInt32(rb::Val(rb::Mid(model, j + 1)));
            }
            return;
        }
        ModelType += c;
    }
    MLog(QStringLiteral("MainWindow.CheckModell 2"));
}
