/*
 * Turns form fields and an address into the bytes of an HTTP/1.0 POST, and parses a reply out of a
 * growing receive buffer. ReadHttpReply is called again with all bytes received so far each time
 * more arrive, until its state is no longer Incomplete, and it rereads from the start on each
 * call. The anonymous helpers do the strict digit, status-line and header-name checks.
 */
#include "platform/net/HttpWire.h"

#include <cstring>
#include <optional>

namespace rb {

namespace {

constexpr char kEncodedSet[] = "%&=,/\\][{}`~-_()*^$#!+;<>\r\n";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of ASCII digits as a number; nullopt for anything else or a value above `limit`.
std::optional<qint64> Digits(QByteArrayView text, qint64 limit) {
    if (text.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // Stops as soon as the value passes `limit` and returns limit + 1, so callers can tell too
        // large from not a number and nothing overflows; later characters are not examined.
        // Digits("70000", 65535) gives 65536.
        if (value > limit) return limit + 1;
    }
    return value;
}

QByteArrayView TrimBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    return text;
}

// "HTTP/1.1 200 OK" -> 200.
std::optional<int> StatusOf(QByteArrayView line) {
    // Trace for "HTTP/1.1 200 OK": digits up to i=6 at '.', digits up to i=8 at the space, spaces
    // skipped to i=9, code "200", and line[12] is a space, so 200.
    if (!line.startsWith("HTTP/")) return std::nullopt;
    qsizetype i = 5;
    const auto digitRun = [&] {
        const qsizetype start = i;
        while (i < line.size() && IsDigit(line[i])) ++i;
        return i > start;
    };
    if (!digitRun() || i >= line.size() || line[i] != '.') return std::nullopt;
    ++i;
    if (!digitRun() || i >= line.size() || line[i] != ' ') return std::nullopt;
    while (i < line.size() && line[i] == ' ') ++i;
    if (line.size() - i < 3) return std::nullopt;
    const QByteArrayView code = line.sliced(i, 3);
    // The code must end the line or be followed by a space, so "HTTP/1.0 2000" is rejected.
    if (line.size() - i > 3 && line[i + 3] != ' ') return std::nullopt;
    const std::optional<qint64> value = Digits(code, 999);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

bool IsTokenChar(char c) {
    // Printable ASCII without the colon; control bytes, DEL and bytes above 127 fail whether char
    // is signed or not.
    return c > ' ' && c < 127 && c != ':';
}

}  // namespace

QString InternetHeaders::Value(const QString& name) const {
    const QByteArray key = name.toLatin1();
    for (const auto& [n, v] : entries_)
        if (n.compare(key, Qt::CaseInsensitive) == 0) return QString::fromLatin1(v);
    return {};
}

QByteArray EncodeFormValue(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 4);
    for (char c : utf8) {
        // strchr also finds the terminating NUL, so '\0' is excluded and passes through raw; '&',
        // for example, becomes "%26". Space is not in the set and becomes '+'.
        if (c != '\0' && std::strchr(kEncodedSet, c) != nullptr) {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += "0123456789ABCDEF"[byte >> 4];
            out += "0123456789ABCDEF"[byte & 0xF];
        } else if (c == ' ') {
            out += '+';
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray EncodeForm(const FormData& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += EncodeFormValue(key) + '=' + EncodeFormValue(value);
    }
    return out;
}

bool ParseHttpAddress(const QString& url, HttpAddress* out) {
    static const QString scheme = QStringLiteral("http://");
    if (!url.startsWith(scheme, Qt::CaseInsensitive)) return false;
    // Nothing that could end the request line or a header early.
    for (QChar c : url)
        if (c.unicode() <= ' ' || c.unicode() == 127) return false;

    HttpAddress address;
    const QString rest = url.mid(scheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    address.authority = slash < 0 ? rest : rest.left(slash);
    address.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);

    QString host = address.authority;
    QString port;
    // Bracketed IPv6: "[::1]:81" gives host "::1" and port 81; anything but a colon after ']', or
    // a colon with no port, fails.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        const QString after = host.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) return false;
        port = after.mid(1);
        if (after.startsWith(QLatin1Char(':')) && port.isEmpty()) return false;
        host = host.mid(1, close - 1);
    } else {
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = host.mid(colon + 1);
            host = host.left(colon);
            if (port.isEmpty()) return false;
        }
    }
    if (host.isEmpty() || host.contains(QLatin1Char('@'))) return false;
    if (!port.isEmpty()) {
        const auto number = Digits(QByteArrayView(port.toLatin1()), 65535);
        // Digits returns 65536 on overflow, so out-of-range ports and port 0 fail here; leading
        // zeros are allowed.
        if (!number || *number < 1 || *number > 65535) return false;
        address.port = static_cast<quint16>(*number);
    }
    address.host = host;
    *out = address;
    return true;
}

QByteArray BuildPostRequest(const HttpAddress& address, const QByteArray& contentType,
                            const QByteArray& body) {
    QByteArray request;
    request.reserve(body.size() + 256);
    // With HTTP/1.0 the server closes the connection after replying, which is what ends a reply
    // without Content-Length.
    request += "POST " + address.path.toUtf8() + " HTTP/1.0\r\n";
    request += "Accept: */*\r\n";
    request += "Accept-Language: en\r\n";
    request += "Content-type: " + contentType + "\r\n";
    request += "Content-length: " + QByteArray::number(body.size()) + "\r\n";
    request += "Host: " + address.authority.toUtf8() + "\r\n";
    request += "\r\n";
    request += body;
    return request;
}

HttpReply ReadHttpReply(QByteArrayView received, bool closed) {
    using State = HttpReply::State;
    HttpReply reply;
    // Resets the reply so that a failure carries no partial status or headers.
    const auto fail = [&reply](State state) {
        reply = HttpReply();
        reply.state = state;
        return reply;
    };

    // Garbage is known as soon as the first bytes disagree with "HTTP/".
    const QByteArrayView prefix("HTTP/");
    const qsizetype known = qMin(received.size(), prefix.size());
    // A short buffer is compared only as far as it goes, so "HT" passes and "HX" is Malformed at
    // once.
    if (received.first(known) != prefix.first(known)) return fail(State::Malformed);

    // Find the empty line that ends the header section (CRLF or a bare LF).
    const QByteArrayView head = received.first(qMin(received.size(), kMaxHeaderBytes));
    qsizetype bodyStart = -1;
    // Looks for a newline followed by LF or CR LF. For "HTTP/1.0 200 OK\r\n\r\nabc" the first '\n'
    // is at 16 and is followed by CR LF, so the body starts at 19.
    for (qsizetype newline = head.indexOf('\n'); newline >= 0 && newline + 1 < head.size();
         newline = head.indexOf('\n', newline + 1)) {
        if (head[newline + 1] == '\n') {
            bodyStart = newline + 2;
            break;
        }
        if (head[newline + 1] == '\r' && newline + 2 < head.size() && head[newline + 2] == '\n') {
            bodyStart = newline + 3;
            break;
        }
    }
    if (bodyStart < 0) {
        // No blank line in the first 64 KiB is TooLarge; a shorter head waits for more bytes
        // unless the connection has closed.
        if (received.size() >= kMaxHeaderBytes) return fail(State::TooLarge);
        return fail(closed ? State::Malformed : State::Incomplete);
    }

    QList<QByteArrayView> lines;
    // Each line ends at a '\n' that exists before bodyStart; a trailing CR is dropped and the
    // blank line stops the split.
    for (qsizetype pos = 0; pos < bodyStart;) {
        const qsizetype newline = head.indexOf('\n', pos);
        QByteArrayView line = head.sliced(pos, newline - pos);
        if (line.endsWith('\r')) line.chop(1);
        pos = newline + 1;
        if (line.isEmpty()) break;
        lines.append(line);
    }
    if (lines.isEmpty()) return fail(State::Malformed);

    const std::optional<int> status = StatusOf(lines.front());
    if (!status) return fail(State::Malformed);
    reply.status = *status;

    std::optional<qint64> contentLength;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, with the colon first, or whose name holds a space or tab (a
        // folded continuation line, say) is Malformed.
        if (colon <= 0) return fail(State::Malformed);
        const QByteArrayView name = line.first(colon);
        for (char c : name)
            if (!IsTokenChar(c)) return fail(State::Malformed);
        const QByteArrayView value = TrimBlanks(line.sliced(colon + 1));
        reply.headers.Append(name.toByteArray(), value.toByteArray());
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const auto length = Digits(value, kMaxReplyBodyBytes);
            if (!length) return fail(State::Malformed);
            if (*length > kMaxReplyBodyBytes) return fail(State::TooLarge);
            if (contentLength && *contentLength != *length) return fail(State::Malformed);
            contentLength = length;
        }
    }

    const qsizetype available = received.size() - bodyStart;
    if (contentLength) {
        if (available < *contentLength) {
            if (closed) return fail(State::Malformed);
            // The reply is reset to Incomplete and only expectedSize is added: bodyStart 19 with a
            // length of 100 gives 119.
            fail(State::Incomplete);
            reply.expectedSize = bodyStart + *contentLength;
            return reply;
        }
        reply.body = received.sliced(bodyStart, *contentLength).toByteArray();
    } else {
        // Without a length the body runs to the close, but it is refused as soon as it passes the
        // limit, even before the close.
        if (available > kMaxReplyBodyBytes) return fail(State::TooLarge);
        if (!closed) return fail(State::Incomplete);
        reply.body = received.sliced(bodyStart).toByteArray();
    }
    reply.state = State::Complete;
    return reply;
}

}  // namespace rb
