/*
 * Writes the files a framework check reads. WriteFile makes missing parent folders and then writes
 * bytes. PlistXml builds an XML property list of string pairs, and WriteFramework combines them
 * into Resources/Info.plist under a folder.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>

namespace rb::test {

inline bool WriteFile(const QString& path, const QByteArray& data) {
    // Fails early when the parent folder cannot be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile f(path);
    // A short write counts as failure, not only a failed open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// An XML property list holding one dictionary of strings.
inline QByteArray PlistXml(const QList<QPair<QString, QString>>& entries) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n");
    for (const auto& [key, value] : entries) {
        // Keys and values are HTML-escaped, so an & or < in them still gives well-formed XML.
        xml += QStringLiteral("<key>%1</key><string>%2</string>\n")
                   .arg(key.toHtmlEscaped(), value.toHtmlEscaped());
    }
    xml += QStringLiteral("</dict>\n</plist>\n");
    return xml.toUtf8();
}

// A framework marker folder at `folder` whose Resources/Info.plist has these values.
inline bool WriteFramework(const QString& folder,
                           const QString& packageType = QStringLiteral("FMWK"),
                           const QString& identifier = QStringLiteral("example.updater")) {
    return WriteFile(folder + QStringLiteral("/Resources/Info.plist"),
                     PlistXml({{QStringLiteral("CFBundlePackageType"), packageType},
                               {QStringLiteral("CFBundleIdentifier"), identifier}}));
}

}  // namespace rb::test
