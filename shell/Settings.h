#pragma once

#include <QString>
#include <QStringList>

// Addresses and names that are ours to choose, in one place.
namespace settings {

// The publisher's home page, opened by the header.
inline QString HomePageURL() {
    return QStringLiteral("https://www.brisanthe.example/");
}
// The publisher's forum thread about Kelvaro.
inline QString ForumThreadURL() {
    return QStringLiteral("https://www.brisanthe.example/forum/kelvaro-mavericks-check");
}
// Where a saved report should be mailed.
inline QString SupportEmail() {
    return QStringLiteral("support@brisanthe.example");
}
// Host of the report-upload script.
inline QString ReportHost() {
    return QStringLiteral("www.brisanthe.example");
}
// Where the report window posts a report.
inline QString ReportUploadURL() {
    return QStringLiteral("http://") + ReportHost() + QStringLiteral("/cgi-bin/bugreporter.php");
}
// Well-known hosts whose names the report window looks up to judge whether it is online:
// a search engine, two operating-system vendors, the report server, an encyclopaedia.
inline QStringList ProbeHosts() {
    return {QStringLiteral("www.google.com"), QStringLiteral("www.apple.com"),
            QStringLiteral("www.microsoft.com"), ReportHost(), QStringLiteral("www.wikipedia.org")};
}

}  // namespace settings
