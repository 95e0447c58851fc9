// What the program knows about itself: its name, version and build date, and the product settings
// fixed when it is built (the maker's addresses, the update server's base address).
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "core/tools/update_info.h"

namespace corvalis {

// The product name, as in the main window's title and the headers of the program's files.
inline constexpr char kProductName[] = "Corvalis";

// The version of this program (major, minor, bug).
VersionNumbers InstalledVersion();

// The date and time the program was built (UTC), fixed when the build was configured.
QDateTime BuildDateTime();
// The build date alone in the locale's short date form.
QString BuildDateText(const QLocale& locale);

// The maker's web and e-mail addresses shown in the About box.
QString MakerWebAddress();
QString MakerEmailAddress();

// The base address ("https://host") of the maker's update server; empty when the build names none.
QString DefaultUpdateBaseAddress();

}  // namespace corvalis
