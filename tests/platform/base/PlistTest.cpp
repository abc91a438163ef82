#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QDateTime>
#include <cstdlib>

#include "platform/base/Plist.h"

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
    plist_t dict = SampleDict();
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(dict, &out, &length);
    else
        plist_to_xml(dict, &out, &length);
    plist_free(dict);
    QByteArray bytes(out, static_cast<qsizetype>(length));
    std::free(out);
    return bytes;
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

TEST(Plist, ReadFileAndPlistString) {
    EXPECT_FALSE(rb::ReadPlistFile(QStringLiteral("/no/such/file.plist")).has_value());
    EXPECT_EQ(rb::PlistString(QStringLiteral("/no/such/file.plist"), QStringLiteral("Name")),
              QString());
}

}  // namespace
