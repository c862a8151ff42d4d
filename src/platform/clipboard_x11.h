#pragma once
// Reads the X11 CLIPBOARD selection over a connection of its own, with a
// limit on the bytes taken.
//
// Qt's X11 clipboard fetches whatever the owner sends, whole. Here the
// selection is converted into a property of a window of this connection and
// the property's length is asked for before its value: a transfer in one
// piece is refused at its full length without a byte of it read; a transfer
// in pieces (INCR) announces a lower bound of its length, which is checked
// first, and then every piece is measured before it is read, so the data
// held never passes the limit whatever the owner claimed. A separate
// connection keeps these events away from Qt's event reader. Every wait for
// the owner has a time-out.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace tesmo {

class X11ClipboardReader {
 public:
  // Connects to the display (nullptr: $DISPLAY); connected() says whether it worked.
  explicit X11ClipboardReader(const char* displayName = nullptr);
  ~X11ClipboardReader();
  X11ClipboardReader(const X11ClipboardReader&) = delete;
  X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

  bool connected() const;

  // The names among `wanted` that the clipboard's owner lists as its
  // targets, in the order of `wanted`. Empty without an owner.
  std::vector<QString> OfferedTargets(const std::vector<QString>& wanted);

  enum class Result { kData, kNone, kTooLong };
  // The clipboard's data as `target`: kData with the bytes; kTooLong as soon
  // as the data is known to be longer than maxBytes (nothing more is read);
  // kNone if the owner refused, went away or stopped answering.
  Result Read(const QString& target, std::size_t maxBytes, QByteArray& out);

  // How long one wait for the owner may last, and a whole transfer.
  static constexpr std::chrono::milliseconds kStepTimeout{5000};
  static constexpr std::chrono::milliseconds kTransferTimeout{10000};

  using Clock = std::chrono::steady_clock;
  // No wait goes past this point: one paste asks for several types, and
  // together they must not hold the window longer than one transfer may.
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

 private:
  struct Window;
  std::uint32_t Atom(const char* name, bool onlyIfExists);
  Result Convert(std::uint32_t target, std::size_t maxBytes, QByteArray& out);

  xcb_connection_t* c_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
  Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace tesmo
