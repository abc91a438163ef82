// The forum window with the program's own menu bar, on the display it is started on, for tests
// that drive it with real key and mouse events. It loads its argument and shows one more window,
// "Anderes Fenster", with a button. Standard output, one line each: every log line, "clicked"
// for each click of that button, "clipboard: " and the text whenever the clipboard's text
// changes, and "forum closed" when the forum window has closed.
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <cstdio>

#include "app/MenuBar1.h"
#include "platform/base/Services.h"
#include "platform/base/System.h"
#include "platform/ui/Application.h"
#include "reporting/ForumFenster.h"

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class StdoutLog final : public rb::LogSink {
  public:
    void Write(const QString& text) override { Say(text); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    rb::RuntimeInit(argc, argv);
    const QString url = QString::fromLocal8Bit(argv[1]);
    StdoutLog log;
    rb::Services services = rb::CurrentServices();
    services.log = &log;
    // The web engine module of the assembled bundle.
    services.executablePath = QStringLiteral(KELVARO_TEST_BUNDLE_DIR "/Contents/MacOS/Kelvaro");
    const rb::ScopedServices scope(services);
    rb::Application app;
    MenuBar1 bar;
    app.SetMenuBar(&bar);
    rb::RuntimeRegisterAppObject(&app);

    QPushButton other(QStringLiteral("Anderes Fenster"));
    other.setWindowTitle(QStringLiteral("Anderes Fenster"));
    QObject::connect(&other, &QPushButton::clicked, [] { Say(QStringLiteral("clicked")); });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        Say(QStringLiteral("clipboard: ") + QGuiApplication::clipboard()->text());
    });
    rb::RunFrameworkInitialization([&] {
        other.setGeometry(700, 100, 200, 60);
        other.show();
        ForumFenster* forum = ForumFenster::Instance();
        QObject::connect(forum, &rb::Window::closed, [] { Say(QStringLiteral("forum closed")); });
        forum->web()->LoadURL(url);
    });
    rb::RuntimeRun();
    rb::ReleaseWindows();
    return rb::RuntimeExit();
}
