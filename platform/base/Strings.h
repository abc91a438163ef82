#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The framework's text and number helpers. Positions are 1-based, as callers count them.
namespace rb {

// `value` shown with the pattern's digits: "0" none after the point, "0.0" one, and so on;
// the decimal point follows the user's locale; no digit grouping.
QString Format(double value, const QString& pattern);
// Decimal text of `value`.
QString Str(qint64 value);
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

}  // namespace rb
