#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/base/Plist.h"
#include "support/MacFixtures.h"

namespace {

// A dictionary holding one value of each kind the reader converts.
plist_t SampleDict() {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "Name", plist_new_string("Grüße"));
    plist_dict_set_item(dict, "Count", plist_new_uint(42));
    plist_dict_set_item(dict, "Ratio", plist_new_real(0.5));
    plist_dict_set_item(dict, "On", plist_new_bool(1));
    plist_dict_set_item(dict, "Bytes", plist_new_data("\x01\x00\xff", 3));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("a"));
    plist_array_append_item(list, plist_new_uint(1));
    plist_dict_set_item(dict, "List", list);
    return dict;
}

QByteArray Serialize(bool binary) {
    return fixtures::PlistBytes(SampleDict(), binary);
}

TEST(Plist, ReadsXmlAndBinaryAlike) {
    for (bool binary : {false, true}) {
        const auto parsed = rb::ParsePlist(Serialize(binary));
        ASSERT_TRUE(parsed.has_value()) << binary;
        const QVariantMap map = parsed->toMap();
        EXPECT_EQ(map.value(QStringLiteral("Name")), QVariant(QStringLiteral("Grüße")));
        EXPECT_EQ(map.value(QStringLiteral("Count")), QVariant(qint64(42)));
        EXPECT_EQ(map.value(QStringLiteral("Ratio")), QVariant(0.5));
        EXPECT_EQ(map.value(QStringLiteral("On")), QVariant(true));
        EXPECT_EQ(map.value(QStringLiteral("Bytes")), QVariant(QByteArray("\x01\x00\xff", 3)));
        EXPECT_EQ(map.value(QStringLiteral("List")),
                  QVariant(QVariantList{QStringLiteral("a"), qint64(1)}));
    }
}

TEST(Plist, RefusesWhatIsNoPropertyList) {
    const QByteArray xml = Serialize(false);
    const QByteArray binary = Serialize(true);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("garbage"), QByteArray("bplist00"),
                                    binary.left(binary.size() / 2), xml.left(xml.size() / 2),
                                    QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")})
        EXPECT_FALSE(rb::ParsePlist(bytes).has_value()) << bytes.left(40).toHex().constData();
}

// Builds binary property lists object by object, so that structures no writer makes (shared
// references, cycles, deep nesting) can be tried. References and offsets take four bytes.
class BinaryPlist {
  public:
    // The index of a new object with `marker` (count 0..14 in its low nibble) and `body`.
    int Add(uchar marker, const QByteArray& body = {}) {
        objects_.push_back(QByteArray(1, char(marker)) + body);
        return int(objects_.size()) - 1;
    }
    int String(const QByteArray& ascii) { return Add(uchar(0x50 | ascii.size()), ascii); }
    // An array whose references are filled in later (objects may point forward).
    int Array(const std::vector<int>& refs) {
        QByteArray body;
        if (refs.size() < 15) {
            objects_.push_back(QByteArray(1, char(0xA0 | refs.size())));
        } else {
            objects_.push_back(QByteArray("\xAF\x12", 2) + Be(quint64(refs.size()), 4));
        }
        for (int r : refs) objects_.back() += Be(quint64(r), 4);
        return int(objects_.size()) - 1;
    }
    void SetRef(int object, int index, int target) {
        QByteArray& o = objects_[size_t(object)];
        const int header = (uchar(o[0]) & 0xF) == 0xF ? 6 : 1;
        o.replace(header + 4 * index, 4, Be(quint64(target), 4));
    }

    QByteArray Bytes(int root, std::function<void(QByteArray& trailer)> tamper = {}) const {
        QByteArray out("bplist00");
        QByteArray table;
        for (const QByteArray& o : objects_) {
            table += Be(quint64(out.size()), 4);
            out += o;
        }
        const quint64 tableOffset = quint64(out.size());
        out += table;
        QByteArray trailer(6, '\0');
        trailer += char(4);  // offset size
        trailer += char(4);  // reference size
        trailer += Be(objects_.size(), 8) + Be(quint64(root), 8) + Be(tableOffset, 8);
        if (tamper) tamper(trailer);
        return out + trailer;
    }

    static QByteArray Be(quint64 v, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[i] = char(v & 0xFF);
        return out;
    }

  private:
    std::vector<QByteArray> objects_;
};

// `depth` arrays, each holding the next; the innermost holds a string.
QByteArray NestedBinary(int depth) {
    BinaryPlist b;
    int inner = b.String("x");
    for (int i = 0; i < depth; ++i) inner = b.Array({inner});
    return b.Bytes(inner);
}

QByteArray NestedXml(int depth) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" +
           QByteArray("<array>").repeated(depth) + "<string>x</string>" +
           QByteArray("</array>").repeated(depth) + "</plist>";
}

// `levels` arrays, each referencing the next one twice: 2^levels values once expanded.
QByteArray SharedReferences(int levels) {
    BinaryPlist b;
    int inner = b.String("x");
    for (int i = 0; i < levels; ++i) inner = b.Array({inner, inner});
    return b.Bytes(inner);
}

TEST(Plist, NestingUpToTheBoundIsRead) {
    // The deepest value sits 64 levels below the root.
    for (const QByteArray& bytes : {NestedBinary(64), NestedXml(64)}) {
        auto v = rb::ParsePlist(bytes);
        ASSERT_TRUE(v.has_value());
        int depth = 0;
        while (v->typeId() == QMetaType::QVariantList) {
            v = v->toList().value(0);
            ++depth;
        }
        EXPECT_EQ(depth, 64);
        EXPECT_EQ(*v, QVariant(QStringLiteral("x")));
    }
}

TEST(Plist, SharedObjectsAsWritersMakeThemAreRead) {
    // Writers store a repeated key or value once: modest sharing must stay readable.
    BinaryPlist b;
    const int key = b.String("Name");
    const int value = b.String("v");
    const int dict =
        b.Add(0xD1, BinaryPlist::Be(quint64(key), 4) + BinaryPlist::Be(quint64(value), 4));
    const int list = b.Array({dict, dict, dict});
    const auto parsed = rb::ParsePlist(b.Bytes(list));
    ASSERT_TRUE(parsed.has_value());
    const QVariantMap one{{QStringLiteral("Name"), QStringLiteral("v")}};
    EXPECT_EQ(parsed->toList(), (QVariantList{one, one, one}));
    EXPECT_TRUE(rb::ParsePlist(SharedReferences(10)).has_value());  // 2,047 values
}

// Each hostile structure is refused, quickly and without exhausting stack or memory (before,
// some crashed or needed gigabytes and minutes).
TEST(Plist, HostileStructuresAreRefusedQuickly) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray good = Serialize(true);
    std::vector<Case> cases = {
        {"binary arrays 100,000 deep", NestedBinary(100000)},
        {"binary arrays 65 deep", NestedBinary(65)},
        {"XML arrays 100,000 deep", NestedXml(100000)},
        {"XML arrays 65 deep", NestedXml(65)},
        {"40 arrays referencing the next twice", SharedReferences(40)},
        {"20 arrays referencing the next twice", SharedReferences(20)},
    };
    {
        BinaryPlist b;  // an array holding itself
        const int a = b.Array({0});
        b.SetRef(a, 0, a);
        cases.push_back({"array holding itself", b.Bytes(a)});
    }
    {
        BinaryPlist b;  // a longer cycle through a dictionary value
        const int key = b.String("k");
        const int list = b.Array({0});
        const int dict =
            b.Add(0xD1, BinaryPlist::Be(quint64(key), 4) + BinaryPlist::Be(quint64(list), 4));
        b.SetRef(list, 0, dict);
        cases.push_back({"cycle through a dictionary", b.Bytes(dict)});
    }
    {
        BinaryPlist b;  // a shared subtree deep enough only where it is met the second time
        int inner = b.String("x");
        for (int i = 0; i < 40; ++i) inner = b.Array({inner});
        int outer = inner;
        for (int i = 0; i < 30; ++i) outer = b.Array({outer});
        cases.push_back({"shared subtree met again deeper", b.Bytes(b.Array({inner, outer}))});
    }
    {
        BinaryPlist b;
        const int a = b.Array({7});
        cases.push_back({"reference out of range", b.Bytes(a)});
    }
    {
        BinaryPlist b;
        const int value = b.String("v");
        const int notString = b.Array({});
        cases.push_back({"dictionary key not a string",
                         b.Bytes(b.Add(0xD1, BinaryPlist::Be(quint64(notString), 4) +
                                                 BinaryPlist::Be(quint64(value), 4)))});
    }
    {
        BinaryPlist b;
        cases.push_back({"string longer than the file",
                         b.Bytes(b.Add(0x5F, "\x13\x7f\xff\xff\xff\xff\xff\xff\xff"))});
        BinaryPlist c;
        cases.push_back({"array count beyond the file",
                         c.Bytes(c.Add(0xAF, QByteArray("\x12\x10\x00\x00\x00", 5)))});
        BinaryPlist d;
        cases.push_back({"unknown object type", d.Bytes(d.Add(0x70))});
    }
    const auto tampered = [&](std::function<void(QByteArray&)> tamper) {
        BinaryPlist b;
        return b.Bytes(b.Array({b.String("x")}), std::move(tamper));
    };
    cases.push_back({"root beyond the objects",
                     tampered([](QByteArray& t) { t.replace(16, 8, BinaryPlist::Be(9, 8)); })});
    cases.push_back({"object count beyond the table", tampered([](QByteArray& t) {
                         t.replace(8, 8, BinaryPlist::Be(1u << 30, 8));
                     })});
    cases.push_back({"object count overflowing", tampered([](QByteArray& t) {
                         t.replace(8, 8, BinaryPlist::Be(~0ull / 2, 8));
                     })});
    cases.push_back({"table beyond the file", tampered([](QByteArray& t) {
                         t.replace(24, 8, BinaryPlist::Be(~0ull - 3, 8));
                     })});
    cases.push_back({"offset size 0", tampered([](QByteArray& t) { t[6] = 0; })});
    cases.push_back({"reference size 9", tampered([](QByteArray& t) { t[7] = 9; })});
    for (qsizetype cut : {9, 20, 40, 50})
        cases.push_back({"truncated binary", good.left(good.size() - cut)});

    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(rb::ParsePlist(c.bytes).has_value()) << c.name;
        // Generous: the point is seconds or minutes before, milliseconds now.
        EXPECT_LT(timer.elapsed(), 2000) << c.name;
    }
}

// Only regular files are read, and only up to the bound: a FIFO must not block, a device
// must not be read without end.
TEST(Plist, ReadsOnlyBoundedRegularFiles) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    const QByteArray xml = Serialize(false);

    QFile fits(path("fits.plist"));
    ASSERT_TRUE(fits.open(QIODevice::WriteOnly));
    fits.write(xml + QByteArray(rb::kMaxPlistFileBytes - xml.size(), ' '));
    fits.close();
    QFile over(path("over.plist"));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    over.write(xml + QByteArray(rb::kMaxPlistFileBytes - xml.size() + 1, ' '));
    over.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.plist")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.plist")));
    ASSERT_TRUE(QFile::link(path("fits.plist"), path("link.plist")));
    QDir(dir.path()).mkdir(QStringLiteral("folder.plist"));

    EXPECT_TRUE(rb::ReadPlistFile(path("fits.plist")).has_value());
    EXPECT_TRUE(rb::ReadPlistFile(path("link.plist")).has_value());  // a link to a file is fine
    for (const char* name :
         {"over.plist", "fifo.plist", "zero.plist", "folder.plist", "missing.plist"}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(rb::ReadPlistFile(path(name)).has_value()) << name;
        EXPECT_EQ(rb::PlistString(path(name), QStringLiteral("Name")), QString()) << name;
        EXPECT_LT(timer.elapsed(), 2000) << name;
    }
    // A caller may allow less.
    EXPECT_FALSE(rb::ReadPlistFile(path("fits.plist"), 1000).has_value());
}

// Inputs the fuzzer found once (libplist aborted on them); each must now be refused or read.
TEST(Plist, FuzzerFindingsParse) {
    const QString dir = qEnvironmentVariable("KELVARO_SOURCE_DIR") +
                        QStringLiteral("/tests/platform/base/regressions");
    const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << dir.toStdString();
    for (const QString& name : files) {
        QFile file(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const auto parsed = rb::ParsePlist(file.readAll());
        // All so far hold a NUL inside a string, which libplist cannot take.
        EXPECT_FALSE(parsed.has_value()) << name.toStdString();
    }
}

TEST(Plist, ReadFileAndPlistString) {
    EXPECT_FALSE(rb::ReadPlistFile(QStringLiteral("/no/such/file.plist")).has_value());
    EXPECT_EQ(rb::PlistString(QStringLiteral("/no/such/file.plist"), QStringLiteral("Name")),
              QString());
}

}  // namespace
