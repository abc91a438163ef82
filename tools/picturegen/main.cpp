// kelvaro_picturegen <output-folder>: writes the program's PNG pictures into the folder.

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

#include "Artwork.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // Text needs a platform plugin; a build machine has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kelvaro_picturegen <output-folder>\n");
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(u"."_s)) {
        std::fprintf(stderr, "kelvaro_picturegen: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    int failures = 0;
    for (const picturegen::Artwork& art : picturegen::drawAll()) {
        // QSaveFile leaves no half-written picture behind when writing fails.
        QSaveFile file(out.filePath(art.fileName));
        QImageWriter writer(&file, "png");
        // Stored, not deflated: Kelvaro reads these before its first paint, where inflating
        // cost about a millisecond (most of it the header), for 0.6 MB more in the bundle.
        writer.setCompression(0);
        const bool ok = file.open(QIODevice::WriteOnly) && writer.write(art.image) && file.commit();
        if (!ok) {
            std::fprintf(stderr, "kelvaro_picturegen: cannot write %s: %s\n",
                         qPrintable(file.fileName()), qPrintable(file.errorString()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
