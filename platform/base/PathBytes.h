#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes on Linux, and a Mac volume copied from elsewhere may hold names that
// are not UTF-8. Paths travel through the program as QString; these two functions make that
// lossless: every byte that is not part of valid UTF-8 is carried as the lone low surrogate
// U+DC80 + byte (as Python's "surrogateescape"), so EncodePath(DecodePath(b)) == b for any b.
// Use them, never QFile::encodeName/decodeName or QFile(path), for names read from a volume.
namespace rb {

// The text for the bytes of a file name or path; invalid UTF-8 bytes become U+DC80..U+DCFF.
QString DecodePath(const QByteArray& bytes);
// The exact bytes a DecodePath text came from; ordinary text is encoded as UTF-8.
QByteArray EncodePath(const QString& path);
// `path` for display: each carried byte shown as U+FFFD.
QString DisplayPath(const QString& path);
// `name` inside `folder`, with one "/" between them however `folder` ends.
QString JoinPath(const QString& folder, const QString& name);

}  // namespace rb
