#pragma once
// Opening a local file or a web address in the user's own application (the
// browser, for the help page and the maker's page). Never through a shell, so
// no folder name can change what runs, and never waiting for the opener: the
// window goes on at once, and learns later whether anything opened.

#include <QObject>
#include <QUrl>
#include <functional>

namespace tesmo {

class Opener {
 public:
  virtual ~Opener() = default;
  // Hands the address to the desktop. `failed` runs later, from the event
  // loop, when nothing could open it: no opener, or one that says it failed.
  virtual void Open(const QUrl& url, std::function<void()> failed) = 0;
};

// The desktop's own opener: xdg-open, whose exit status says whether it
// found an application (opener_posix.cpp); the shell on Windows
// (opener_win.cpp).
class DesktopOpener : public Opener {
 public:
  void Open(const QUrl& url, std::function<void()> failed) override;

 private:
  // Parent of whatever watches an opener still running; with it goes every
  // report not yet made.
  QObject watchers_;
};

}  // namespace tesmo
