/*
 * Converts between file-name bytes and QString without loss. Valid UTF-8 sequences become their
 * characters, and every other byte becomes one escape unit, which EncodePath turns back into that
 * byte. DisplayPath and JoinPath work on the decoded texts.
 */
#include "platform/base/PathBytes.h"

namespace rb {
namespace {

// Byte b is carried as U+DC00 + b. Only 0x80 to 0xFF are ever carried, since bytes below 0x80
// always form valid one-byte sequences.
constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(char16_t unit) {
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `i` (1 to 4) and its code point; 0 when invalid
// (overlong forms, surrogates and values past U+10FFFF are invalid).
int ValidSequence(const QByteArray& bytes, qsizetype i, char32_t& code) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The lead byte fixes the length and gives its payload bits. A continuation byte, or 0xF8 and
    // above, as a lead is invalid.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, so its lead byte is escaped.
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        if (!IsContinuation(at(i + k))) return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // For example, C0 80 would spell U+0000 in two bytes, below the two-byte minimum 0x80, so it
    // is rejected. ED A0 80 spells a surrogate and is rejected too.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(static_cast<char>(code));
    } else if (code < 0x800) {
        out.append(static_cast<char>(0xC0 | (code >> 6)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xE0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

QString DecodePath(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int length = ValidSequence(bytes, i, code);
        // Only the first byte of an invalid sequence is escaped and decoding resumes at the next
        // byte, so 61 E9 62 gives "a", U+DCE9, "b".
        if (length == 0) {
            out.append(
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        // Code points above U+FFFF need a surrogate pair in UTF-16.
        if (code >= 0x10000) {
            const char32_t chars[1] = {code};
            out.append(QString::fromUcs4(chars, 1));
        } else {
            out.append(QChar(static_cast<char16_t>(code)));
        }
        i += length;
    }
    return out;
}

QByteArray EncodePath(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A carried byte goes back out as itself, so U+DCE9 becomes the single byte 0xE9.
        if (IsEscapedByte(unit)) {
            out.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() &&
                   QChar::isLowSurrogate(path[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // Reached by an unpaired high surrogate, or by a low one from U+DC00 to U+DC7F.
            AppendUtf8(out, 0xFFFD);  // no name decodes to it; keep the result valid UTF-8
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Each carried unit becomes U+FFFD, so the result is only for showing and cannot be encoded back
// to the original bytes.
QString DisplayPath(const QString& path) {
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (IsEscapedByte(out[i].unicode())) out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// JoinPath("/", "a") gives "/a" and JoinPath("/x", "a") gives "/x/a".
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

}  // namespace rb
