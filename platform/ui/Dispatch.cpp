#include "platform/ui/Dispatch.h"

#include <exception>

#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace rb {

namespace {

void DefaultHandling(const RuntimeException& error) {
    MsgBox(
        QStringLiteral("An exception of class %1 was not handled. The application must shut down.")
            .arg(error.ClassName()));
    Quit(1);
}

}  // namespace

void ReportUnhandled(const RuntimeException& error) {
    Application* app = GetAppObject();
    bool handled = false;
    if (app != nullptr) {
        try {
            handled = app->Event_UnhandledException(error);
        } catch (const RuntimeException&) {
            handled = false;  // an exception inside the handler itself: fall back to the default
        }
    }
    if (!handled) DefaultHandling(error);
}

bool Dispatch(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const EndException&) {
    } catch (const ThreadEndException&) {
    } catch (const RuntimeException& error) {
        ReportUnhandled(error);
    } catch (...) {
        // Not ours to handle; never let it cross Qt's event loop.
        std::terminate();
    }
    return false;
}

}  // namespace rb
