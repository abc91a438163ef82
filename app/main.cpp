// Kelvaro's entry point: the framework's start-up sequence, the event loop, the orderly end.
#include <memory>
#include <optional>

#include "app/AboutWindow.h"
#include "app/App.h"
#include "app/MainWindow.h"
#include "app/MenuBar1.h"
#include "platform/base/SystemInfo.h"
#include "platform/ui/Application.h"
#include "reporting/ReporterMode.h"
#include "shell/Pictures.h"

namespace {

// The device type the OpenCL row asks for (CL_DEVICE_TYPE_GPU).
constexpr qint64 kOpenCLGpuMask = 4;

std::unique_ptr<App> NewAppInstance() {
    auto app = std::make_unique<App>();
    rb::RuntimeRegisterAppObject(app.get());
    return app;
}

void ApplicationAddMenuHandlers(App& app) {
    app._AddMenuHandler(QStringLiteral("AppleAbout"), [&app] { return app._AppleAbout_Action(); });
    app._AddMenuHandler(QStringLiteral("AboutUpdate"),
                        [&app] { return app._AboutUpdate_Action(); });
}

// The framework keeps the main window; the reference taken here is not kept.
void MakeDefaultView() {
    MainWindow::Instance();
}

}  // namespace

int main(int argc, char** argv) {
    // Started by a crashed instance of this program: show its report and end.
    if (std::optional<int> code =
            crashreporter::RunIfReporter(argc, argv, [] { return std::make_unique<MenuBar1>(); }))
        return *code;
    // The OpenCL row's answer comes from a helper process: start it first, so it is ready
    // when the row is tested.
    rb::CurrentSystemInfo().StartOpenCLDeviceCount(kOpenCLGpuMask);
    rb::RuntimeInit(argc, argv);
    std::unique_ptr<App> app = NewAppInstance();
    // The main window's pictures are decoded while the window is being built.
    auto pictures = std::make_unique<PicturePrefetch>();
    ApplicationAddMenuHandlers(*app);
    rb::RunFrameworkInitialization(MakeDefaultView);
    rb::RuntimeRun();
    pictures.reset();

    impressum::Release();
    rb::ReleaseWindows();
    app.reset();
    return rb::RuntimeExit();
}
