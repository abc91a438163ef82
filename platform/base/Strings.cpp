/*
 * Text and number helpers over QString, each a free function with no shared state. Positions that
 * callers pass or get back are 1-based and turned into Qt's 0-based indexes inside each function.
 * Searching, splitting and replacing ignore case. Number to text goes two ways: Format follows the
 * user's locale, while Str always writes a plain point.
 */
#include "platform/base/Strings.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace rb {

QString Format(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the point: "0.00" has its point at index 1 in a text
    // of size 4, giving 2; a pattern with no point gives 0.
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    // -0.2 with "0" rounds to zero, which has no sign.
    if (text.startsWith(locale.negativeSign()) &&
        locale.toDouble(text.mid(locale.negativeSign().size())) == 0)
        text.remove(0, locale.negativeSign().size());
    return text;
}

QString Str(double value) {
    // Below 1e15 the cast to qint64 is exact and no exponent appears: 3.0 gives "3", while 0.25
    // goes on to 'g' and gives "0.25".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString Hex(qint32 value) {
    return QString::number(static_cast<quint32>(value), 16).toUpper();
}

double Val(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    qsizetype end = i;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digitsStart = end;
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
    if (end < text.size() && text[end] == QLatin1Char('.')) {
        ++end;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) ++end;
    }
    // Nothing but an optional sign was read ("abc", "-"), so the result is 0. For "  -3.5kg" the
    // text read is "-3.5", giving -3.5.
    if (end == digitsStart) return 0;
    bool ok = false;
    const double v = text.mid(i, end - i).toDouble(&ok);
    return ok ? v : 0;
}

QString Mid(const QString& text, qsizetype start, qsizetype length) {
    // A start below 1 counts from the first character: Mid("abc", 0, 2) gives "ab".
    if (start < 1) start = 1;
    return text.mid(start - 1, length);
}

int Asc(const QString& text) {
    if (text.isEmpty()) return 0;
    // toUcs4 joins a surrogate pair, so a character outside the BMP yields its whole code point.
    return static_cast<int>(text.toUcs4().value(0));
}

qsizetype Len(const QString& text) {
    return text.size();
}

qsizetype InStr(const QString& source, const QString& find) {
    return InStr(1, source, find);
}

qsizetype InStr(qsizetype start, const QString& source, const QString& find) {
    if (find.isEmpty() || start > source.size()) return 0;
    const qsizetype at = source.indexOf(find, qMax<qsizetype>(0, start - 1), Qt::CaseInsensitive);
    // Back to 1-based: finding "C" in "abc" gives index 2, returned as 3.
    return at < 0 ? 0 : at + 1;
}

QString Left(const QString& text, qsizetype count) {
    return text.left(qMax<qsizetype>(0, count));
}

QString Right(const QString& text, qsizetype count) {
    return text.right(qMax<qsizetype>(0, count));
}

QString Join(const QStringList& parts, const QString& delimiter) {
    return parts.join(delimiter);
}

qint32 ToInt32(double value) {
    if (std::isnan(value)) return 0;
    // The limits are checked before the cast, since casting an out-of-range double is undefined.
    // 3e9 gives 2147483647, and -2.7 truncates to -2.
    if (value >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

QString EndOfLine() {
    return QStringLiteral("\n");
}

QString ReplaceLineEndings(const QString& text, const QString& ending) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            out += ending;
            // CR LF is one ending: "a\r\nb" becomes "a", then `ending`, then "b".
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += ending;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList Split(const QString& text, const QString& separator) {
    if (separator.isEmpty()) return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    if (find.isEmpty()) return text;
    return QString(text).replace(find, replacement, Qt::CaseInsensitive);
}

}  // namespace rb
