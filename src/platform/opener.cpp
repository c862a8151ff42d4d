/*
 * Opens an address through QDesktopServices and reports whether it opened.
 */
#include "platform/opener.h"

#include <QDesktopServices>

namespace tesmo {

bool DesktopOpener::Open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

}  // namespace tesmo
