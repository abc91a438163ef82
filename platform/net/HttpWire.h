#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

// What an HTTP/1.0 form post puts on the wire and how its reply is read. Pure functions on
// bytes: no sockets, no event loop.
namespace rb {

// Form fields in the order they go out.
using FormData = QList<QPair<QString, QString>>;

// A reply's header lines in the order received.
class InternetHeaders {
  public:
    void Append(QByteArray name, QByteArray value) {
        entries_.append({std::move(name), std::move(value)});
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    QString Name(int index) const { return QString::fromLatin1(entries_.value(index).first); }
    QString Value(int index) const { return QString::fromLatin1(entries_.value(index).second); }
    // The first header of that name, compared without regard to case; empty when none.
    QString Value(const QString& name) const;

  private:
    QList<QPair<QByteArray, QByteArray>> entries_;
};

// The value as UTF-8 with every byte of %&=,/\][{}`~-_()*^$#!+;<> and CR and LF written as
// %XX (upper-case hex) and every space as "+". All other bytes, non-ASCII included, go out as
// they are: the report server decodes exactly this set.
QByteArray EncodeFormValue(const QString& value);
// key=value pairs joined with "&", keys and values encoded as above.
QByteArray EncodeForm(const FormData& fields);

// An "http://host[:port][/path]" address taken apart. `authority` is everything between
// "://" and the next "/" and goes into the Host header unchanged.
struct HttpAddress {
    QString authority;
    QString host;  // without port and without IPv6 brackets
    quint16 port = 80;
    QString path;  // "/" when the address has none
};
// False for anything but plain http with a host and, if given, a port from 1 to 65535.
bool ParseHttpAddress(const QString& url, HttpAddress* out);

// The whole POST: request line, the five headers Accept, Accept-Language, Content-type,
// Content-length and Host, the empty line, then `body`.
QByteArray BuildPostRequest(const HttpAddress& address, const QByteArray& contentType,
                            const QByteArray& body);

// Replies larger than this are refused; so is a header section larger than kMaxHeaderBytes.
inline constexpr qsizetype kMaxReplyBodyBytes = 16 * 1024 * 1024;
inline constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

struct HttpReply {
    enum class State {
        Incomplete,  // more bytes are needed
        Complete,    // status, headers and body are set
        Malformed,   // not an HTTP reply, or it ended early
        TooLarge,    // header section or body over the limits
    };
    State state = State::Incomplete;
    int status = 0;
    InternetHeaders headers;
    QByteArray body;
    // Incomplete with a known Content-Length: the total number of bytes that completes it.
    qsizetype expectedSize = -1;
};

// Reads the reply from all bytes received so far. `closed` says the server has closed the
// connection: a reply without Content-Length ends there; one that is still short of its
// Content-Length, or has no complete header section, is then Malformed. Bytes beyond the
// announced length are ignored.
HttpReply ReadHttpReply(QByteArrayView received, bool closed);

}  // namespace rb
