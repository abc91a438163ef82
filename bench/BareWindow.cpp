// The yardstick for Kelvaro's start-up: a bare Qt Widgets window of the main window's size
// with the same two menus and a few labels, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(&window);
    // Keeps the bar inside the window, so that the layout's setMenuBar places it above the content
    // rather than in a global platform menu.
    bar->setNativeMenuBar(false);
    layout->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("Ablage"));
    for (const char* item :
         {"Über Kelvaro...", "Nach Aktualisierung suchen...", "Schließen", "E&xit"})
        file->addAction(QString::fromUtf8(item));
    QMenu* edit = bar->addMenu(QStringLiteral("Bearbeiten"));
    for (const char* item : {"Rückgängig", "-", "Ausschneiden", "Kopieren", "Einfügen", "Löschen",
                             "-", "Alles auswählen"}) {
        // A "-" entry becomes a separator, matching the two separators of MenuBar1::Untitled1.
        if (item[0] == '-')
            edit->addSeparator();
        else
            edit->addAction(QString::fromUtf8(item));
    }
    auto* content = new QWidget(&window);
    // The size of the main window's kWindow; the menu bar comes on top of it.
    content->setFixedSize(640, 477);
    int y = 140;
    // Labels at y 140, 172, 204 and 236, the program table's 32-pixel row step.
    for (const char* text : {"Mac Modell", "CPU", "RAM (Arbeitsspeicher)", "Festplatte"}) {
        auto* label = new QLabel(QString::fromUtf8(text), content);
        label->move(20, y);
        y += 32;
    }
    layout->addWidget(content);
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.show();
    return QApplication::exec();
}
