#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <concepts>

// The framework's text and number helpers. Positions are 1-based, as callers count them.
namespace rb {

// `value` shown with the pattern's digits: "0" none after the point, "0.0" one, and so on;
// the decimal point follows the user's locale; no digit grouping. A minus sign only for a
// value that is still negative after rounding ("-0" and "0" alike).
QString Format(double value, const QString& pattern);
// Decimal text of `value`.
template <std::integral T>
requires(!std::same_as<T, bool>) QString Str(T value) {
    return QString::number(value);
}
// Up to 15 significant digits, no exponent below 1e15: whole numbers read as integers
// ("1234"), others with a point ("0.25"), whatever the locale.
QString Str(double value);
// Upper-case hexadecimal text of the 32 bits of `value`, without leading zeros.
QString Hex(qint32 value);
// The number at the start of `text` (leading blanks skipped); 0 when there is none.
double Val(const QString& text);
// `length` characters from 1-based `start`; to the end when `length` is negative.
QString Mid(const QString& text, qsizetype start, qsizetype length = -1);
// Code point of the first character; 0 for an empty text.
int Asc(const QString& text);
qsizetype Len(const QString& text);
// 1-based position of `find` in `source` at or after 1-based `start`, ignoring case; 0 when
// absent or when `find` is empty.
qsizetype InStr(const QString& source, const QString& find);
qsizetype InStr(qsizetype start, const QString& source, const QString& find);
// The first or last `count` characters (the whole text when it is shorter).
QString Left(const QString& text, qsizetype count);
QString Right(const QString& text, qsizetype count);
QString Join(const QStringList& parts, const QString& delimiter);
// Double to Int32 as the framework converts: the fraction dropped, saturated at the
// type's limits, NaN as 0.
qint32 ToInt32(double value);

// The platform's line ending: a line feed.
QString EndOfLine();
// Every CR LF, CR and LF in `text` made `ending`.
QString ReplaceLineEndings(const QString& text, const QString& ending);
// The pieces of `text` between occurrences of `separator` (ignoring case); an empty text is
// one empty piece; an empty separator leaves the text whole.
QStringList Split(const QString& text, const QString& separator);
// `text` with every occurrence of `find` (ignoring case) replaced; unchanged for an empty find.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

}  // namespace rb
