#include "platform/base/Strings.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace rb {

QString Format(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString Str(qint64 value) {
    return QString::number(value);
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
    if (end == digitsStart) return 0;
    bool ok = false;
    const double v = text.mid(i, end - i).toDouble(&ok);
    return ok ? v : 0;
}

QString Mid(const QString& text, qsizetype start, qsizetype length) {
    if (start < 1) start = 1;
    return text.mid(start - 1, length);
}

int Asc(const QString& text) {
    if (text.isEmpty()) return 0;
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
    if (value >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

}  // namespace rb
