#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace rb {

// A reading stream over a text file.
class TextInputStream {
  public:
    explicit TextInputStream(std::unique_ptr<QFile> file) : file_(std::move(file)) {}
    // A stream over the regular file at `path`, as FolderItem::OpenAsTextFile.
    static std::unique_ptr<TextInputStream> Open(const QString& path);
    // The rest of the file, bytes unchanged (no encoding conversion).
    QByteArray ReadAll();
    // The next line without its ending (LF, CR LF or CR), each byte one character (ASCII and
    // Latin-1 read alike); empty at the end of the file.
    QString ReadLine();
    // True when nothing is left to read.
    bool EndOfFile() const;
    void Close();

  private:
    std::unique_ptr<QFile> file_;
};

// A writing stream over a text file, in UTF-8. Failures raise IOException, so a report that
// could not be written is never taken for saved. Nothing is final before Close succeeds: a
// failed write or Close, or a stream destroyed unclosed, leaves the path as it was before
// Create (an earlier file with its content and its links, or no file at all).
class TextOutputStream {
  public:
    // A stream for the file at `path`, as FolderItem::CreateTextFile.
    static std::unique_ptr<TextOutputStream> Create(const QString& path);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // `text` and EndOfLine().
    void WriteLine(const QString& text);
    // Writes what is buffered and makes the file final. After a failure (here or in WriteLine)
    // it raises IOException again; after a success it does nothing.
    void Close();

  private:
    // How the file written stands to what was at the path before.
    enum class Way {
        Create,   // a new file at `path`, removed again on failure
        Replace,  // a new file at `temporary`, renamed over `path` at Close
        InPlace,  // the earlier file itself; its `earlier` bytes and times are put back on failure
    };
    struct Target {
        Way way = Way::Create;
        int fd = -1;  // the file being written; the stream closes it
        QByteArray path;
        QByteArray temporary;
        QByteArray earlier;
        struct stat status {};  // the earlier file's, for InPlace
    };
    explicit TextOutputStream(Target target);
    // Takes back everything written and closes the file.
    void Undo();
    void CloseDescriptor();

    Target target_;
    std::unique_ptr<QFile> file_;
    enum class State { Open, Saved, Undone } state_ = State::Open;
};

}  // namespace rb
