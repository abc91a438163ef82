// The yardstick for Kelvaro's start-up: a bare Qt Widgets window of the main window's size
// with the same two menus, and nothing else. With --share-gl it sets Qt::AA_ShareOpenGLContexts
// first, which the web engine wants: the figure shows what that costs a start.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--share-gl") == 0)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    layout->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("Ablage"));
    for (const char* item :
         {"Über Kelvaro...", "Nach Aktualisierung suchen...", "Schließen", "E&xit"})
        file->addAction(QString::fromUtf8(item));
    QMenu* edit = bar->addMenu(QStringLiteral("Bearbeiten"));
    for (const char* item : {"Rückgängig", "-", "Ausschneiden", "Kopieren", "Einfügen", "Löschen",
                             "-", "Alles auswählen"}) {
        if (item[0] == '-')
            edit->addSeparator();
        else
            edit->addAction(QString::fromUtf8(item));
    }
    auto* content = new QWidget(&window);
    content->setFixedSize(640, 477);
    layout->addWidget(content);
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.show();
    return QApplication::exec();
}
