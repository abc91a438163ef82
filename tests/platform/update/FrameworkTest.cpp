/*
 * Runs LoadFramework against folders each broken in one way, then against a valid one. After each
 * refusal, making an SUUpdaterMBS with or without a plist path must throw NSExceptionMBS, the
 * first with a message. Once the valid folder loads, an updater can be made and is not yet
 * checking. A load stays in effect for the process, so every invalid case must run before the
 * valid one.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/base/RuntimeException.h"
#include "platform/update/SUUpdaterMBS.h"
#include "tests/platform/update/TestBundle.h"

namespace rb {
namespace {

struct FolderCase {
    const char* name;
    // Prepares the folder; returns the item handed to LoadFramework.
    std::function<FolderItemPtr(const QString& folder)> make;
};

FolderItemPtr Item(const QString& path) {
    return FolderItem::Make(path);
}

// One process, one order: nothing may have been loaded before the invalid cases run.
TEST(LoadFrameworkTest, OnlyAValidFrameworkLoadsAndOnlyThenCanUpdatersBeMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plistPath = dir.filePath(QStringLiteral("Info.plist"));
    // An empty dictionary is enough; the plist only gives the updater a path to be made with.
    ASSERT_TRUE(test::WriteFile(plistPath, test::PlistXml({})));

    const FolderCase invalid[] = {
        {"nil", [](const QString&) { return FolderItemPtr(); }},
        {"missing folder", [](const QString& f) { return Item(f); }},
        {"a file, not a folder",
         [](const QString& f) {
             test::WriteFile(f, "x");
             return Item(f);
         }},
        {"no Info.plist",
         [](const QString& f) {
             QDir().mkpath(f + QStringLiteral("/Resources"));
             return Item(f);
         }},
        {"Info.plist is no property list",
         [](const QString& f) {
             test::WriteFile(f + QStringLiteral("/Resources/Info.plist"), "garbage");
             return Item(f);
         }},
        {"application, not a framework",
         [](const QString& f) {
             test::WriteFramework(f, QStringLiteral("APPL"));
             return Item(f);
         }},
        {"no identifier",
         [](const QString& f) {
             test::WriteFramework(f, QStringLiteral("FMWK"), QString());
             return Item(f);
         }},
    };
    int n = 0;
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.name);
        // A fresh numbered folder per case, so nothing one case writes can make the next one pass.
        const QString folder = dir.filePath(QStringLiteral("case%1/Sparkle.framework").arg(++n));
        EXPECT_FALSE(SUUpdaterMBS::LoadFramework(c.make(folder)));
        try {
            SUUpdaterMBS updater(plistPath);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "an updater was made without the framework";
        } catch (const NSExceptionMBS& e) {
            EXPECT_FALSE(e.Message.isEmpty());
        }
        EXPECT_THROW(SUUpdaterMBS(), NSExceptionMBS);
    }

    // Written after the invalid cases, so none of them could have found it.
    const QString valid = dir.filePath(QStringLiteral("valid/Sparkle.framework"));
    ASSERT_TRUE(test::WriteFramework(valid));
    EXPECT_TRUE(SUUpdaterMBS::LoadFramework(Item(valid)));
    SUUpdaterMBS updater(plistPath);
    EXPECT_FALSE(updater.IsChecking());
}

}  // namespace
}  // namespace rb
