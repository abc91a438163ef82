#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "support/FileFailures.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class TextFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(TextFileTest, LinesGoOutAsUtf8EachWithItsEnding) {
    QFile old(Path("Report.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer report that must not show through");
    old.close();
    ::chmod(QFile::encodeName(Path("Report.txt")).constData(), 0640);
    // Saved through a link, the file it leads to is replaced and the link stays.
    ASSERT_TRUE(QFile::link(Path("Report.txt"), Path("Link.txt")));

    auto stream = rb::FolderItem(Path("Link.txt")).CreateTextFile();
    ASSERT_NE(stream, nullptr);
    stream->WriteLine(QStringLiteral("Reason: Gr\u00FC\u00DFe \u20AC"));
    stream->WriteLine(QString());
    stream->WriteLine(QStringLiteral("last"));
    stream->Close();
    stream->Close();  // a second close does nothing
    EXPECT_EQ(Contents(Path("Report.txt")), QByteArray("Reason: Gr\xC3\xBC\xC3\x9F"
                                                       "e \xE2\x82\xAC\n\nlast\n"));
    EXPECT_TRUE(QFileInfo(Path("Link.txt")).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("Report.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("Link.txt"), QStringLiteral("Report.txt")}))
        << "no temporary file is left";
}

TEST_F(TextFileTest, FilesThatCannotBeCreatedGiveNil) {
    EXPECT_EQ(rb::FolderItem(dir.path()).CreateTextFile(), nullptr);                  // a folder
    EXPECT_EQ(rb::FolderItem(Path("missing/Report.txt")).CreateTextFile(), nullptr);  // no parent
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    chmod(QFile::encodeName(Path("locked")).constData(), 0500);
    const testsupport::FileModesObeyed asAUser;
    EXPECT_EQ(rb::FolderItem(Path("locked/Report.txt")).CreateTextFile(), nullptr);
}

TEST_F(TextFileTest, AFullDiskIsAnErrorNotASave) {
    auto stream = rb::FolderItem(Path("Report.txt")).CreateTextFile();
    ASSERT_NE(stream, nullptr);
    const testsupport::FileSizeLimit full(4096);
    ASSERT_TRUE(full.Ok());
    EXPECT_THROW(
        {
            stream->WriteLine(QString(100000, QLatin1Char('x')));  // past the write buffer
            stream->Close();
        },
        rb::IOException);
}

// Only a regular file is ever written: a device, a FIFO or a socket already at the path is
// refused at once, without blocking and without being opened.
TEST_F(TextFileTest, SomethingElseThanARegularFileIsNeverOpenedForWriting) {
    const QString fifo = Path("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = Path("socket");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    for (const QString& path :
         {QStringLiteral("/dev/full"), QStringLiteral("/dev/null"), fifo, socketPath}) {
        SCOPED_TRACE(path.toStdString());
        if (!QFileInfo::exists(path)) continue;
        EXPECT_EQ(rb::FolderItem(path).CreateTextFile(), nullptr);
    }
    close(sock);
    // The FIFO is still what it was; nobody waits on it.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(TextFileTest, ReadLineTakesEveryLineEnding) {
    QFile file(Path("crash.log"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("one\r\ntwo\rthree\n\nfive \xE9");
    file.close();
    auto stream = rb::FolderItem(Path("crash.log")).OpenAsTextFile();
    ASSERT_NE(stream, nullptr);
    QStringList lines;
    while (!stream->EndOfFile()) lines << stream->ReadLine();
    stream->Close();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                           QString(), QStringLiteral("five \u00E9")}));
}

TEST_F(TextFileTest, SizeDatesAndDelete) {
    QFile file(Path("Kelvaro"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    const QDateTime stamp(QDate(2013, 10, 22), QTime(14, 5, 9));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    const rb::FolderItem item(Path("Kelvaro"));
    EXPECT_EQ(item.Length(), 5u);
    EXPECT_EQ(item.AbsolutePath(), QDir(dir.path()).absoluteFilePath(QStringLiteral("Kelvaro")));
    ASSERT_TRUE(item.ModificationDate().has_value());
    EXPECT_EQ(item.ModificationDate()->SQLDateTime(), QStringLiteral("2013-10-22 14:05:09"));
    // Whether there is a creation date depends on the file system; if there is, it is recent.
    if (const auto created = item.CreationDate()) {
        EXPECT_LE(qAbs(created->Value().secsTo(QDateTime::currentDateTime())), 600);
    }

    EXPECT_TRUE(item.Delete());
    EXPECT_FALSE(item.Exists());
    EXPECT_EQ(item.Length(), 0u);
    EXPECT_FALSE(item.ModificationDate().has_value());
    EXPECT_FALSE(item.CreationDate().has_value());
    EXPECT_FALSE(item.Delete());
}

}  // namespace
