/*
 * Tests text files made and read through FolderItem. CreateTextFile streams lines as UTF-8, ends
 * each with a newline, and gives null where no regular file can be written. A failed write
 * surfaces as IOException on that write or on Close. OpenAsTextFile reads lines ending in CR LF,
 * CR or LF. The parameterised SaveOverTest sets up a kind of existing target and fills the disk by
 * a size limit or a small full volume. A folder snapshot then shows that a failed save changed
 * nothing, and that a later save writes the whole report wherever the target leads.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <optional>
#include <tuple>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/base/TextStreams.h"
#include "support/FileFailures.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// gtest prints compared values through PrintTo; byte arrays are cut at 200 bytes, with a trailing
// ellipsis, so a failure on the large report stays readable.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.left(200).toStdString() << (bytes.size() > 200 ? "\"..." : "\"");
}

namespace {

// A file that cannot be opened gives a marker instead of empty bytes, so a missing file never
// compares equal to an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each test gets its own temporary directory, which QTemporaryDir removes with its contents
// afterwards.
class TextFileTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

// The older, longer content must not remain after the save, the 0640 mode set beforehand must
// carry over, the link must still be a link, and only the two names may be left in the directory.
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
    // The empty line becomes a bare newline, and the last line is terminated too.
    EXPECT_EQ(Contents(Path("Report.txt")), QByteArray("Reason: Gr\xC3\xBC\xC3\x9F"
                                                       "e \xE2\x82\xAC\n\nlast\n"));
    EXPECT_TRUE(QFileInfo(Path("Link.txt")).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("Report.txt")).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits, so the file-type bits in st_mode do not
    // enter the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("Link.txt"), QStringLiteral("Report.txt")}))
        << "no temporary file is left";
}

// The three refusals are a folder, a path whose parent is missing, and a folder made read-only
// with mode 0500. FileModesObeyed makes the last one fail even when the tests run as root.
TEST_F(TextFileTest, FilesThatCannotBeCreatedGiveNil) {
    EXPECT_EQ(rb::FolderItem(dir.path()).CreateTextFile(), nullptr);                  // a folder
    EXPECT_EQ(rb::FolderItem(Path("missing/Report.txt")).CreateTextFile(), nullptr);  // no parent
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    chmod(QFile::encodeName(Path("locked")).constData(), 0500);
    const testsupport::FileModesObeyed asAUser;
    EXPECT_EQ(rb::FolderItem(Path("locked/Report.txt")).CreateTextFile(), nullptr);
}

// The 4096-byte limit is far below 100000 characters. Whether the failure shows on the write or on
// Close, one of them must throw IOException rather than the save seeming to succeed.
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

// Bytes lost to a failed write stay lost: a Close once there is room again is no save either,
// and the earlier file keeps its text.
TEST_F(TextFileTest, AFailedWriteIsNotMadeGoodByALaterClose) {
    // The limit ends with the inner block, yet the next write and both Closes still throw, the
    // earlier text stays, and no temporary file is left beside it.
    QFile earlier(Path("Report.txt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier report\n");
    earlier.close();
    auto stream = rb::FolderItem(Path("Report.txt")).CreateTextFile();
    ASSERT_NE(stream, nullptr);
    {
        const testsupport::FileSizeLimit full(4096);
        ASSERT_TRUE(full.Ok());
        EXPECT_THROW(stream->WriteLine(QString(100000, QLatin1Char('x'))), rb::IOException);
    }
    EXPECT_THROW(stream->WriteLine(QStringLiteral("more")), rb::IOException);
    EXPECT_THROW(stream->Close(), rb::IOException);
    EXPECT_THROW(stream->Close(), rb::IOException);
    EXPECT_EQ(Contents(Path("Report.txt")), QByteArray("the earlier report\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Report.txt")});
}

// Only a regular file is ever written: a device, a FIFO or a socket already at the path is
// refused at once, without blocking and without being opened.
TEST_F(TextFileTest, SomethingElseThanARegularFileIsNeverOpenedForWriting) {
    // Opening a FIFO for writing blocks while it has no reader, so a stream that tried would hang
    // this test instead of failing it.
    const QString fifo = Path("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = Path("socket");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than the field keeps the zero that the {} initialisation put
    // in its last byte, so the path stays terminated.
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    for (const QString& path :
         {QStringLiteral("/dev/full"), QStringLiteral("/dev/null"), fifo, socketPath}) {
        SCOPED_TRACE(path.toStdString());
        // Devices that this system lacks are skipped rather than counted as refused.
        if (!QFileInfo::exists(path)) continue;
        EXPECT_EQ(rb::FolderItem(path).CreateTextFile(), nullptr);
    }
    close(sock);
    // The FIFO is still what it was; nobody waits on it.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Each ending style ends one line, the blank line comes back as an empty string, and the last line
// has no ending and holds a byte that is not valid UTF-8. It is still returned, as the matching
// Latin-1 character, and no extra empty line follows it.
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

// Length, path and modification date come from the file on disk; the date is set with setFileTime
// and reads back in local time. Once the file is deleted, each query falls back: Exists is false,
// Length is 0, neither date is present, and a second Delete reports false.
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
        // Allows up to 600 seconds of difference from now, either way.
        EXPECT_LE(qAbs(created->Value().secsTo(QDateTime::currentDateTime())), 600);
    }

    EXPECT_TRUE(item.Delete());
    EXPECT_FALSE(item.Exists());
    EXPECT_EQ(item.Length(), 0u);
    EXPECT_FALSE(item.ModificationDate().has_value());
    EXPECT_FALSE(item.CreationDate().has_value());
    EXPECT_FALSE(item.Delete());
}

// ---- saving over what is there ----

// Everything below a folder as a save could change it: each entry's type, identity, links,
// mode, modification time and content, or where a link leads.
QStringList Snapshot(const QString& folder) {
    // lstat records links themselves rather than what they lead to. Each path is cut to its part
    // below the folder so that two snapshots compare. The inode and link count show a file
    // replaced by a new one even when its content matches. Sorting removes any dependence on the
    // iteration order.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // An entry that vanished between listing and lstat is left out rather than failing the
        // snapshot.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        QString entry = QStringLiteral("%1 mode %2 inode %3 links %4")
                            .arg(path.mid(folder.size()))
                            .arg(st.st_mode, 0, 8)
                            .arg(st.st_ino)
                            .arg(st.st_nlink);
        if (S_ISLNK(st.st_mode)) entry += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
        // The modification time to the nanosecond shows a rewrite that left the content and size
        // unchanged.
        if (S_ISREG(st.st_mode))
            entry += QStringLiteral(" modified %1.%2 \"%3\"")
                         .arg(st.st_mtim.tv_sec)
                         .arg(st.st_mtim.tv_nsec)
                         .arg(QString::fromLatin1(Contents(path)));
        entries << entry;
    }
    entries.sort();
    return entries;
}

// A report far larger than any room a full disk leaves, and its bytes as saved.
const QStringList kReportLines = [] {
    // 2000 lines of 23 characters plus their digits (6890 in all) and a newline each come to 54890
    // bytes, far above the 4096-byte limit.
    QStringList lines;
    for (int i = 0; i < 2000; ++i) lines << QStringLiteral("line %1 of the new report").arg(i);
    return lines;
}();
QByteArray ReportBytes() {
    // A newline follows every line, the last included, as WriteLine writes them.
    return kReportLines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// Saves the report to `path`: true when it was saved, false when the file could not be created
// or the write failed.
bool Save(const QString& path) {
    // Both kinds of failure become false: a null stream from CreateTextFile, and an IOException
    // from any WriteLine or from Close.
    try {
        auto stream = rb::FolderItem(path).CreateTextFile();
        if (!stream) return false;
        for (const QString& line : kReportLines) stream->WriteLine(line);
        stream->Close();
        return true;
    } catch (const rb::IOException&) {
        return false;
    }
}

// An ASSERT here returns only from this helper, so callers check HasFatalFailure afterwards to
// stop the test.
void WriteFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// One kind of existing target, with how it is made and which paths should hold the report once a
// save succeeds.
struct SaveCase {
    const char* name;
    // Makes what is there in `folder` before the save; returns the path saved to.
    QString (*make)(const QString& folder);
    // Once there is room again: the paths that then show the report, none when the save is
    // still refused.
    QStringList (*shownBy)(const QString& folder);
    bool asAUser = false;  // file modes obeyed, even by root
};

// Put at the target before the failed save, so that a snapshot would show any partial overwrite of
// it.
const QByteArray kEarlier = "the earlier report, shorter than the new one\n";

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const SaveCase kSaveCases[] = {
    {"LongName",
     [](const QString& folder) {
         // A 250-character name, close to the 255-byte limit that common Linux file systems set
         // for one name.
         const QString path = folder + QLatin1Char('/') + QString(250, QLatin1Char('n'));
         WriteFile(path, kEarlier);
         return path;
     },
     [](const QString& folder) { return QStringList{folder + QLatin1Char('/') + QString(250, QLatin1Char('n'))}; }},
    {"WritableFileInAReadOnlyFolder",
     [](const QString& folder) {
         const QString path = folder + QStringLiteral("/locked/Report.txt");
         QDir(folder).mkdir(QStringLiteral("locked"));
         WriteFile(path, kEarlier);
         ::chmod(QFile::encodeName(folder + QStringLiteral("/locked")).constData(), 0555);
         return path;
     },
     [](const QString& folder) { return QStringList{folder + QStringLiteral("/locked/Report.txt")}; },
     true},
    {"DanglingLink",
     [](const QString& folder) {
         QDir(folder).mkdir(QStringLiteral("d1"));
         QDir(folder).mkdir(QStringLiteral("d2"));
         ::symlink("../d2/new.txt", QFile::encodeName(folder + QStringLiteral("/d1/link.txt")).constData());
         return folder + QStringLiteral("/d1/link.txt");
     },
     [](const QString& folder) { return QStringList{folder + QStringLiteral("/d2/new.txt"), folder + QStringLiteral("/d1/link.txt")}; }},
    {"HardLink",
     [](const QString& folder) {
         // Both names of the one file must show the report, and the check at the end requires they
         // still share an inode.
         WriteFile(folder + QStringLiteral("/a.txt"), kEarlier);
         ::link(QFile::encodeName(folder + QStringLiteral("/a.txt")).constData(),
                QFile::encodeName(folder + QStringLiteral("/b.txt")).constData());
         return folder + QStringLiteral("/a.txt");
     },
     [](const QString& folder) { return QStringList{folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/b.txt")}; }},
    {"ReadOnlyFile",
     [](const QString& folder) {
         // A read-only file whose save this case expects to stay refused even with room, leaving
         // the folder exactly as it was.
         WriteFile(folder + QStringLiteral("/Report.txt"), kEarlier, 0444);
         return folder + QStringLiteral("/Report.txt");
     },
     [](const QString&) { return QStringList{}; }},
};
// clang-format on

// How the disk is full: a file size limit (as a quota would), or a small volume that is.
enum class Full { SizeLimit, Volume };
// Names the way the disk is full in gtest's output for each parameter.
void PrintTo(Full full, std::ostream* os) {
    *os << (full == Full::SizeLimit ? "size limit" : "full volume");
}

class SaveOverTest : public ::testing::TestWithParam<std::tuple<SaveCase, Full>> {};

TEST_P(SaveOverTest, AFailedSaveChangesNothingAndALaterOneWritesTheWholeReport) {
    // Every SaveCase is paired with both ways of filling the disk.
    const auto& [c, full] = GetParam();
    QTemporaryDir temporary;
    std::optional<testsupport::SmallVolume> volume;
    QString base = temporary.path();
    if (full == Full::Volume) {
        // A 256 KiB volume; where none can be mounted the case is skipped rather than failed.
        volume.emplace(256 * 1024);
        if (!volume->Ok()) GTEST_SKIP() << "no file system may be mounted here";
        base = QString::fromStdString(volume->Path());
    }
    const QString folder = base + QStringLiteral("/case");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = c.make(folder);
    // Stops here if an ASSERT inside WriteFile failed while make ran.
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = Snapshot(folder);
    {
        // The limit, the filled volume and the mode override are all set up inside this block, and
        // only the failed save runs under them.
        std::optional<testsupport::FileSizeLimit> limit;
        if (full == Full::SizeLimit) limit.emplace(4096);
        if (volume) {
            ASSERT_TRUE(volume->Fill());
        }
        if (limit) {
            ASSERT_TRUE(limit->Ok());
        }
        std::optional<testsupport::FileModesObeyed> asAUser;
        if (c.asAUser) asAUser.emplace();
        EXPECT_FALSE(Save(target)) << "saved on a full disk";
    }
    // The failed save must leave every entry as it was: same inode, mode, time and content.
    EXPECT_EQ(Snapshot(folder), before) << "the failed save changed what was there";

    // Room is made again before the second save.
    if (volume) volume->Free();
    const QStringList shownBy = c.shownBy(folder);
    std::optional<testsupport::FileModesObeyed> asAUser;
    if (c.asAUser) asAUser.emplace();
    // The save must succeed exactly when the case names paths that should show the report.
    EXPECT_EQ(Save(target), !shownBy.isEmpty());
    if (shownBy.isEmpty()) {
        EXPECT_EQ(Snapshot(folder), before) << "a refused save changed it";
    }
    for (const QString& path : shownBy) {
        EXPECT_EQ(Contents(path), ReportBytes()) << path.toStdString();
    }
    const QStringList after = Snapshot(folder);
    // No entry may carry the suffix used for temporary files.
    EXPECT_EQ(after.filter(QStringLiteral(".kelvaro")), QStringList())
        << "a temporary file is left";
    // Links stay as they were, and other names of the file stay names of the same file.
    for (const QString& entry : before) {
        if (entry.contains(QStringLiteral(" -> "))) {
            EXPECT_TRUE(after.contains(entry)) << entry.toStdString();
        }
    }
    struct stat a {
    }, b{};
    // Only the HardLink case creates b.txt, so the inode check runs for that case alone.
    if (::stat(QFile::encodeName(folder + QStringLiteral("/b.txt")).constData(), &b) == 0) {
        ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/a.txt")).constData(), &a), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
    }
}

// Five cases times two ways of filling the disk make ten tests, each named after its case followed
// by OverSizeLimit or OnFullVolume.
INSTANTIATE_TEST_SUITE_P(Cases, SaveOverTest,
                         ::testing::Combine(::testing::ValuesIn(kSaveCases),
                                            ::testing::Values(Full::SizeLimit, Full::Volume)),
                         [](const ::testing::TestParamInfo<SaveOverTest::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) == Full::SizeLimit ? "OverSizeLimit"
                                                                             : "OnFullVolume");
                         });

}  // namespace
