/*
 * Turns build-time macros into values the rest of the program can ask for. Each macro defined
 * below is a default that applies only when the build has not set it; CORVALIS_VERSION has no
 * default here and must already be defined.
 */
#include "gui/tools/program_info.h"

#include <QTimeZone>

#ifndef CORVALIS_BUILD_DATE
#define CORVALIS_BUILD_DATE "2017-03-24 18:12:53"
#endif
#ifndef CORVALIS_MAKER_WEB_ADDRESS
#define CORVALIS_MAKER_WEB_ADDRESS "www.dododozer.example"
#endif
#ifndef CORVALIS_MAKER_EMAIL_ADDRESS
#define CORVALIS_MAKER_EMAIL_ADDRESS "info@dododozer.example"
#endif
#ifndef CORVALIS_UPDATE_BASE_ADDRESS
#define CORVALIS_UPDATE_BASE_ADDRESS ""
#endif

namespace corvalis {

VersionNumbers InstalledVersion() {
  VersionNumbers version;
  ReadVersionText(CORVALIS_VERSION, version);
  return version;
}

QDateTime BuildDateTime() {
  QDateTime date =
      QDateTime::fromString(QStringLiteral(CORVALIS_BUILD_DATE), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // setTimeZone keeps the clock reading and changes only the zone: 18:12:53, parsed as local time,
  // becomes 18:12:53 UTC without a shift.
  date.setTimeZone(QTimeZone::utc());
  return date;
}

QString BuildDateText(const QLocale& locale) {
  return locale.toString(BuildDateTime().date(), QLocale::ShortFormat);
}

QString MakerWebAddress() {
  return QStringLiteral(CORVALIS_MAKER_WEB_ADDRESS);
}

QString MakerEmailAddress() {
  return QStringLiteral(CORVALIS_MAKER_EMAIL_ADDRESS);
}

QString DefaultUpdateBaseAddress() {
  return QStringLiteral(CORVALIS_UPDATE_BASE_ADDRESS);
}

}  // namespace corvalis
