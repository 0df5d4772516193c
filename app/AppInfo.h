#pragma once

#include <QLatin1String>

// Facts about the program that the About form, the settings store and the start banner share.
namespace AppInfo {
constexpr QLatin1String kAppName {"VorelRetail"};
constexpr QLatin1String kAppVersion {"2.0.109"};
constexpr QLatin1String kBuildDate {"2026-10-14"};
constexpr QLatin1String kCompanyName {"halvikorg"};
constexpr QLatin1String kCompanyDomain {"vorelretail.example"};
/** The maker's cloud retail server, offered as the second known server. */
constexpr QLatin1String kCloudServerAddress {"https://rs.vorelretail.example:3331"};
} // namespace AppInfo
