// The desktop's opener on Windows: the shell's (QDesktopServices asks
// ShellExecute), which answers at once whether it found an application.
#ifdef _WIN32

#include <QDesktopServices>
#include <QTimer>

#include "platform/opener.h"

namespace tesmo {

void DesktopOpener::Open(const QUrl& url, std::function<void()> failed) {
  if (!QDesktopServices::openUrl(url)) QTimer::singleShot(0, &watchers_, std::move(failed));
}

}  // namespace tesmo

#endif  // _WIN32
