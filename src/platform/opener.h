#pragma once
// Opening a local file or a web address in the user's own application (the
// browser, for the help page and the maker's page). Never through a shell, so
// no folder name can change what runs.

#include <QUrl>

namespace tesmo {

class Opener {
 public:
  virtual ~Opener() = default;
  // Hands the address to the desktop; false when nothing could open it.
  virtual bool Open(const QUrl& url) = 0;
};

// QDesktopServices::openUrl (which asks the desktop's opener, xdg-open on Linux).
class DesktopOpener : public Opener {
 public:
  bool Open(const QUrl& url) override;
};

}  // namespace tesmo
