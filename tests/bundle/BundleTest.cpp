// Checks the assembled bundle as the program will find it at run time.

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// This is the bundle the build assembled, not a fixture copy, so these tests fail until that
// bundle has been built.
const std::filesystem::path kBundle = KELVARO_TEST_BUNDLE_DIR;
const std::filesystem::path kResources = kBundle / "Contents" / "Resources";

// The green bar's name with the ü decomposed (u + U+0308), as the program looks it up.
constexpr char kGreenBar[] = "Anzeigebalken_gru\xcc\x88n.png";

// The kind chooses which checks EachLoadsWithItsSizeAndKind runs on a picture.
enum class Kind {
    Colour,     // opaque; its shape comes from a mask
    Mask,       // grey-scale; black = opaque, white = transparent
    Lettering,  // drawn straight onto the window, so it carries its own alpha
};

struct PictureCase {
    const char* name;
    int width;
    int height;
    Kind kind;
};

// Sizes are in pixels and must match exactly; the eleven entries are the count BundleFixture
// expects to copy.
constexpr PictureCase kPictures[] = {
    {kGreenBar, 266, 36, Kind::Colour},
    {"Anzeigebalken_gelb.png", 266, 36, Kind::Colour},
    {"Anzeigebalken_rot.png", 266, 36, Kind::Colour},
    {"Anzeigebalken_alpha.png", 266, 36, Kind::Mask},
    {"Grauer_Balken.png", 582, 19, Kind::Colour},
    {"Grauer_Balken_alpha.png", 582, 19, Kind::Mask},
    {"button_fragezeichen.png", 13, 13, Kind::Colour},
    {"button_fragezeichen_alpha.png", 13, 13, Kind::Mask},
    {"mavericks_header_grafik_1280x116_v1.png", 1280, 116, Kind::Colour},
    {"SchriftKVK.png", 304, 16, Kind::Lettering},
    {"SchriftKVG.png", 608, 32, Kind::Lettering},
};

// A missing file or an unreadable PNG gives a null QImage, which each caller checks before
// anything else.
QImage loadPicture(const char* name) {
    return QImage(QString::fromUtf8((kResources / name).c_str()), "PNG");
}

TEST(BundlePictures, EachLoadsWithItsSizeAndKind) {
    for (const PictureCase& c : kPictures) {
        // A single test walks every picture, so each failure is labelled with the picture's name.
        SCOPED_TRACE(c.name);
        const QImage img = loadPicture(c.name);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), c.width);
        EXPECT_EQ(img.height(), c.height);
        // Integer division rounds down, so a 266x36 bar has its centre at (133, 18) and the 13x13
        // button at (6, 6).
        const QPoint centre(c.width / 2, c.height / 2);
        switch (c.kind) {
            case Kind::Colour:
                EXPECT_FALSE(img.hasAlphaChannel());
                break;
            case Kind::Mask:
                // An inverted mask would hide the picture and show its corners.
                EXPECT_TRUE(img.allGray());
                // The centre must be nearly black (opaque) and both corners nearly white
                // (transparent); each threshold sits 15 grey levels from its end of the 0 to 255
                // scale.
                EXPECT_LT(qGray(img.pixel(centre)), 16);
                EXPECT_GT(qGray(img.pixel(0, 0)), 240);
                EXPECT_GT(qGray(img.pixel(c.width - 1, c.height - 1)), 240);
                break;
            case Kind::Lettering:
                // This is an ASSERT because, without an alpha channel, the alpha checks below
                // would be meaningless.
                ASSERT_TRUE(img.hasAlphaChannel());
                EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
                bool inked = false;
                // The loop scans the middle row from the left and stops at the first fully opaque
                // pixel; one such column is enough.
                for (int x = 0; x < c.width && !inked; ++x) {
                    inked = qAlpha(img.pixel(x, centre.y())) == 255;
                }
                EXPECT_TRUE(inked) << "no opaque lettering on the middle row";
                break;
        }
    }
}

TEST(BundlePictures, GreenBarNameIsStoredDecomposed) {
    std::set<std::string> names;
    // The raw names are collected as stored, without Unicode normalisation, so the two spellings
    // of the ü can be told apart.
    for (const auto& entry : std::filesystem::directory_iterator(kResources)) {
        names.insert(entry.path().filename().string());
    }
    // The size counts bytes: the decomposed spelling is 24 bytes, while the precomposed one would
    // be 23.
    EXPECT_EQ(std::string(kGreenBar).size(), 24u);
    EXPECT_TRUE(names.count(kGreenBar));
    EXPECT_FALSE(names.count("Anzeigebalken_gr\xc3\xbcn.png")) << "precomposed ü found";
}

TEST(BundlePictures, BarsShowTheirTrafficLightColour) {
    const struct {
        const char* name;
        int minHue;
        int maxHue;
    } bars[] = {
        {kGreenBar, 90, 150}, {"Anzeigebalken_gelb.png", 38, 65}, {"Anzeigebalken_rot.png", 0, 15}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.name);
        const QImage img = loadPicture(bar.name);
        ASSERT_FALSE(img.isNull());
        // Below the gloss, where the bar shows its plain colour.
        const QColor colour = img.pixelColor(img.width() / 2, img.height() * 2 / 3);
        // QColor gives a hue of -1 for a grey pixel, which fails every range because the smallest
        // minimum is 0. The saturation floor of 128 asks for at least half of the 0 to 255 scale.
        EXPECT_GE(colour.hue(), bar.minHue);
        EXPECT_LE(colour.hue(), bar.maxHue);
        EXPECT_GT(colour.saturation(), 128);
    }
}

// With this deleter a unique_ptr frees the plist tree; the pointer is held as void because plist_t
// is an opaque pointer type.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

PlistPtr readXmlPlist(const std::filesystem::path& path) {
    QFile file(QString::fromUtf8(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray xml = file.readAll();
    plist_t root = nullptr;
    // The parse result is not checked, but root stays null on failure, so an unreadable file and
    // an unparsable one both come back as an empty pointer.
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &root);
    return PlistPtr(root);
}

std::string stringValue(const PlistPtr& dict, const char* key) {
    plist_t node = plist_dict_get_item(static_cast<plist_t>(dict.get()), key);
    // A missing key or a non-string value yields a placeholder that never equals an expected
    // value, so the failure message shows it.
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) {
        return "<missing>";
    }
    char* value = nullptr;
    plist_get_string_val(node, &value);
    // libplist returns its own copy of the string, which is released with free once it has been
    // copied into the result.
    std::string result = value != nullptr ? value : "";
    std::free(value);
    return result;
}

TEST(BundleInfoPlists, CarryTheBundleValues) {
    const std::filesystem::path appFile = kBundle / "Contents" / "Info.plist";
    const std::filesystem::path markerFile =
        kResources / "Sparkle.framework" / "Resources" / "Info.plist";
    const PlistPtr app = readXmlPlist(appFile);
    const PlistPtr marker = readXmlPlist(markerFile);
    // These ASSERTs stop the test before stringValue could be handed a null dict.
    ASSERT_TRUE(app) << appFile;
    ASSERT_TRUE(marker) << markerFile;

    const std::string version = KELVARO_TEST_VERSION;
    const std::string id = KELVARO_TEST_BUNDLE_ID;
    // Each case holds a reference to one of the two plist pointers, not a copy of it.
    const struct {
        const PlistPtr& plist;
        const char* key;
        std::string expected;
    } cases[] = {
        {app, "CFBundleName", "Kelvaro"},
        {app, "CFBundleDisplayName", "Kelvaro"},
        {app, "CFBundleExecutable", "Kelvaro"},
        {app, "CFBundleIdentifier", id},
        {app, "CFBundlePackageType", "APPL"},
        {app, "CFBundleShortVersionString", version},
        {app, "CFBundleVersion", "1"},
        {app, "CFBundleGetInfoString", "Kelvaro " + version + ", \xc2\xa9 2026 Brisanthe"},
        {app, "NSHumanReadableCopyright", "\xc2\xa9 2026 Brisanthe GmbH. Alle Rechte vorbehalten."},
        {app, "SUFeedURL", KELVARO_TEST_FEED_URL},
        {marker, "CFBundlePackageType", "FMWK"},
        {marker, "CFBundleIdentifier", id + ".updater"},
        {marker, "CFBundleName", "Sparkle"},
        {marker, "CFBundleShortVersionString", "1.0"},
    };
    for (const auto& c : cases) {
        // The label is chosen by comparing addresses, because each case's reference points at
        // `app` or at `marker` itself.
        SCOPED_TRACE(std::string(&c.plist == &app ? "app " : "updater marker ") + c.key);
        EXPECT_EQ(stringValue(c.plist, c.key), c.expected);
    }
}

TEST(BundleLayout, HasTheExecutableFolder) {
    EXPECT_TRUE(std::filesystem::is_directory(kBundle / "Contents" / "MacOS"));
}

// The imprint is read without an encoding and parsed as RTF: it must be 7-bit with escapes
// and its groups must balance, or the About window shows nothing or garbage.
TEST(BundleImprint, IsSevenBitRtfWithBalancedGroups) {
    QFile file(QString::fromUtf8((kResources / "Impressum.rtf").c_str()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    // The file must begin with the RTF header group.
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    int depth = 0;
    bool negative = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(rtf.at(i));
        // The ASSERT stops at the first byte of 0x80 or above and reports its offset.
        ASSERT_LT(ch, 0x80) << "raw byte at offset " << i;
        if (ch == '\\') {
            // Skipping the next byte means that `\{` adds nothing to the depth; a control word
            // such as `\fonttbl` loses only its first letter, which cannot be a brace.
            ++i;  // an escaped brace or backslash is text
        } else if (ch == '{') {
            ++depth;
        } else if (ch == '}') {
            --depth;
            // The flag is sticky, so input such as `}{` ends at depth 0 but still fails.
            negative = negative || depth < 0;
        }
    }
    EXPECT_FALSE(negative);
    EXPECT_EQ(depth, 0);
    // Adjacent string literals are joined, so the version macro must expand to a string literal.
    for (const char* part : {"\\fonttbl", "\\colortbl", "Brisanthe GmbH",
                             "Kelvaro " KELVARO_TEST_VERSION, "brisanthe.example"}) {
        EXPECT_TRUE(rtf.contains(part)) << part;
    }
}

}  // namespace

// The web engine costs start-up time, so only the module opened with the first web view
// links it, never the executable.
TEST(BundleWebEngine, OnlyTheWebViewModuleLinksIt) {
    // The lambda runs ldd on a file and returns what ldd printed; its checks are non-fatal, so the
    // output is still searched after a failure.
    const auto linked = [](const std::filesystem::path& file) {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QString::fromStdString(file.string())});
        // The wait is up to 30000 ms, that is 30 seconds, per file.
        EXPECT_TRUE(ldd.waitForFinished(30000));
        EXPECT_EQ(ldd.exitCode(), 0) << file;
        return ldd.readAllStandardOutput();
    };
    const QByteArray executable = linked(kBundle / "Contents" / "MacOS" / "Kelvaro");
    EXPECT_TRUE(executable.contains("libQt6Widgets"))
        << "ldd answered: " << executable.toStdString();
    // Any library name containing WebEngine counts as a link to the web engine.
    EXPECT_FALSE(executable.contains("WebEngine")) << executable.toStdString();
    // Only the plugin module may pull in the web engine core library.
    EXPECT_TRUE(
        linked(kBundle / "Contents" / "PlugIns" / "WebView.so").contains("libQt6WebEngineCore"));
}
