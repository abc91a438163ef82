#include <gtest/gtest.h>

#include "platform/base/Dictionary.h"
#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"

namespace {

TEST(DictionaryTest, TextKeysIgnoreCaseAndNumbersMatchByValue) {
    rb::Dictionary d;
    d.SetValue(QStringLiteral("file:///Applications/Mail.app/"), 1);
    d.SetValue(2, QStringLiteral("two"));
    EXPECT_TRUE(d.HasKey(QStringLiteral("FILE:///applications/mail.APP/")));
    EXPECT_TRUE(d.HasKey(2.0));
    EXPECT_TRUE(d.HasKey(qint64(2)));
    EXPECT_FALSE(d.HasKey(QStringLiteral("2")));  // text never matches a number
    EXPECT_FALSE(d.HasKey(true));

    // Setting under another spelling replaces the value and keeps the first key.
    d.SetValue(QStringLiteral("File:///Applications/MAIL.app/"), 3);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Value(QStringLiteral("file:///applications/mail.app/")).toInt(), 3);
    EXPECT_EQ(d.Keys().front().toString(), QStringLiteral("file:///Applications/Mail.app/"));
}

TEST(DictionaryTest, MissingKeysAndRemoval) {
    rb::Dictionary d;
    EXPECT_THROW(d.Value(QStringLiteral("x")), rb::KeyNotFoundException);
    EXPECT_THROW(d.Remove(QStringLiteral("x")), rb::KeyNotFoundException);
    EXPECT_EQ(d.Lookup(QStringLiteral("x"), 7).toInt(), 7);

    for (int i = 0; i < 5; ++i) d.SetValue(QStringLiteral("k%1").arg(i), i);
    d.Remove(QStringLiteral("K1"));
    EXPECT_FALSE(d.HasKey(QStringLiteral("k1")));
    // Entries after the removed one are still found with their own values.
    for (int i : {0, 2, 3, 4}) EXPECT_EQ(d.Value(QStringLiteral("k%1").arg(i)).toInt(), i);
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.HasKey(QStringLiteral("k0")));
}

TEST(DictionaryTest, HoldsFolderItemsAsValues) {
    rb::Dictionary d;
    const rb::FolderItemPtr item = rb::FolderItem::Make(QStringLiteral("/tmp/A.app"));
    d.SetValue(item->URLPath(), QVariant::fromValue(item));
    EXPECT_EQ(d.Value(item->URLPath()).value<rb::FolderItemPtr>(), item);
    // A key that has no comparable form is refused rather than colliding with others.
    EXPECT_THROW(d.SetValue(QVariant::fromValue(item), 1), rb::UnsupportedOperationException);
}

}  // namespace
