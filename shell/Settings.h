#pragma once

#include <QString>

// Addresses and names that are ours to choose, in one place.
namespace settings {

// The publisher's home page, opened by the header.
inline QString HomePageURL() { return QStringLiteral("https://www.brisanthe.example/"); }
// The publisher's forum thread about Kelvaro.
inline QString ForumThreadURL() {
    return QStringLiteral("https://www.brisanthe.example/forum/kelvaro-mavericks-check");
}
// Where a saved report should be mailed.
inline QString SupportEmail() { return QStringLiteral("support@brisanthe.example"); }
// Host of the report-upload script.
inline QString ReportHost() { return QStringLiteral("www.brisanthe.example"); }

}  // namespace settings
