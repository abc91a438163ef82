/*
 * Builds the on-disk fixtures and the base class that the application tests share. WritePlist
 * renders a flat property list of string values. BundleFixture uses it to lay out a throw-away
 * bundle holding copies of the built bundle's pictures and an optional updater plist.
 * MacRootFixture lays out a fake Mac root as a Machine describes it. AppTest's SetUp restarts the
 * runtime, drains the main loop and points the fake services at the fake machine and the built
 * executable. OpenMainWindow reads `machine` only when it is called, so a test changes `machine`
 * before calling it; each fixture's folder goes away with its QTemporaryDir.
 */
#include "app/support/AppTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/Pictures.h"

namespace apptest {

QString BuiltBundleDir() {
    // The path is fixed at build time by a macro, the same one BundleTest reads, so both see the
    // bundle the build assembled.
    return QString::fromUtf8(KELVARO_TEST_BUNDLE_DIR);
}

QString BuiltResourcesDir() {
    return BuiltBundleDir() + QStringLiteral("/Contents/Resources");
}

void WritePlist(const QString& path, const QMap<QString, QString>& values) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n");
    // QMap walks its keys in sorted order, so the output is stable; both key and value are
    // HTML-escaped so that a `<` or `&` cannot break the XML. An empty map gives an empty dict.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += QStringLiteral("\t<key>%1</key>\n\t<string>%2</string>\n")
                   .arg(it.key().toHtmlEscaped(), it.value().toHtmlEscaped());
    xml += QStringLiteral("</dict>\n</plist>\n");
    // Parent folders are made first, since paths such as Sparkle.framework/Resources do not exist
    // yet in a fresh fixture.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A write failure is recorded as a non-fatal test failure, and the caller carries on without
    // the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(xml.toUtf8());
}

// Default Options turn on both the pictures and the updater plist.
BundleFixture::BundleFixture() : BundleFixture(Options{}) {}

BundleFixture::BundleFixture(Options options) {
    const QString contents = dir_.path() + QStringLiteral("/Kelvaro.app/Contents");
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    QDir().mkpath(contents + QStringLiteral("/Resources"));
    WritePlist(contents + QStringLiteral("/Info.plist"),
               {{QStringLiteral("CFBundleName"), QStringLiteral("Kelvaro")},
                {QStringLiteral("CFBundleIdentifier"), QStringLiteral("example.test.kelvaro")},
                {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
                {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0.0")},
                {QStringLiteral("CFBundleVersion"), QStringLiteral("1")}});
    if (options.pictures) {
        const QDir built(BuiltResourcesDir());
        const QStringList pngs = built.entryList({QStringLiteral("*.png")}, QDir::Files);
        // Eleven is the length of BundleTest's picture table; a mismatch is non-fatal, and
        // whatever pictures exist are still copied.
        EXPECT_EQ(pngs.size(), 11) << "run the kelvaro_bundle target first";
        for (const QString& png : pngs) QFile::copy(built.filePath(png), ResourcePath(png));
    }
    if (options.updater) {
        WritePlist(ResourcePath(QStringLiteral("Sparkle.framework/Resources/Info.plist")),
                   {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("example.test.updater")},
                    {QStringLiteral("CFBundlePackageType"), QStringLiteral("FMWK")}});
    }
}

QString BundleFixture::ExecutablePath() const {
    return dir_.path() + QStringLiteral("/Kelvaro.app/Contents/MacOS/Kelvaro");
}

QString BundleFixture::ResourcesPath() const {
    return dir_.path() + QStringLiteral("/Kelvaro.app/Contents/Resources");
}

QString BundleFixture::ResourcePath(const QString& name) const {
    return ResourcesPath() + QLatin1Char('/') + name;
}

// QFile::copy refuses to overwrite an existing file, so this returns true only after the test has
// removed or renamed that picture.
bool BundleFixture::RestorePicture(const QString& name) const {
    return QFile::copy(BuiltResourcesDir() + QLatin1Char('/') + name, ResourcePath(name));
}

MacRootFixture::MacRootFixture(const Machine& machine) {
    // A nullopt version leaves out SystemVersion.plist altogether, which lets a test simulate a
    // root without one.
    if (machine.osVersion) {
        WritePlist(dir_.path() + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                   {{QStringLiteral("ProductName"), QStringLiteral("Mac OS X")},
                    {QStringLiteral("ProductVersion"), *machine.osVersion}});
    }
    if (machine.appStore) {
        WritePlist(dir_.path() + QStringLiteral("/Applications/App Store.app/Contents/Info.plist"),
                   {{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.apple.appstore")}});
    }
}

void AppTest::SetUp() {
    int argc = 0;
    rb::RuntimeInit(argc, nullptr);
    // An earlier test's quit leaves every nested loop (a modal report) ending at once; one
    // short run of the main loop clears that.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // exec returns as soon as the zero-delay timer calls exit(0), after that one pass of pending
    // events.
    QCoreApplication::exec();
    // The C locale keeps QLocale-formatted text independent of the host's settings.
    QLocale::setDefault(QLocale::c());
    fakes.desktop.press = FakeDesktop::Press::Alternate;
    rb::RuntimeRegisterAppObject(&app);
    // `machine` is a member of the fixture, so this pointer stays valid for the whole test.
    services.systemInfo = &machine.info;
    // Unlike BundleFixture's path, this one points into the built bundle, whose real pictures are
    // then found beside it.
    services.executablePath = BuiltBundleDir() + QStringLiteral("/Contents/MacOS/Kelvaro");
}

void AppTest::TearDown() {
    // Windows are released while the App object is still registered; it is unregistered only
    // afterwards.
    rb::ReleaseWindows();
    rb::RuntimeRegisterAppObject(nullptr);
}

MainWindow* AppTest::OpenMainWindow() {
    // Reassigning destroys any earlier root together with its folder, so a second call starts from
    // the current `machine`.
    root_ = std::make_unique<MacRootFixture>(machine);
    services.macRoot = root_->Path();
    return MainWindow::Instance();
}

int AppTest::LogCount(const QString& line) const {
    // This counts only exact matches; use LogStartingWith for lines with a variable tail.
    return static_cast<int>(log.count(line));
}

QStringList AppTest::LogStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : log)
        if (line.startsWith(prefix)) found << line;
    return found;
}

}  // namespace apptest
