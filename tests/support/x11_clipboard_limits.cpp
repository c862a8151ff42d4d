// Paste's X11 clipboard reader against owners that send too much, announce
// too much, lie about the length or never answer. An owner of our own (a
// second connection, on a thread) serves the CLIPBOARD; the reader must
// stop at its limit whatever the owner claims, and fetch nothing once the
// length is known to be too long. Run under an X server
// (tests/e2e/test_clipboard_x11_limits.sh); exits non-zero on a failure.

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard_x11.h"

using tesmo::X11ClipboardReader;

namespace {

constexpr std::size_t kLimit = std::size_t{16} << 20;

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// How the owner answers a request for image/png.
struct Behaviour {
  enum class Kind { kOnePiece, kInPieces, kSilent } kind = Kind::kOnePiece;
  std::size_t total = 0;    // bytes of data
  std::uint32_t bound = 0;  // kInPieces: the lower bound announced (0: none)
  std::size_t piece = 0;    // kInPieces: bytes a piece
};

char PatternByte(std::size_t i) {
  return static_cast<char>((i * 131 + 7) & 0xFF);
}

// Owns the CLIPBOARD on a connection of its own and serves it on a thread.
class Owner {
 public:
  explicit Owner(Behaviour b) : b_(b) {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
      std::fprintf(stderr, "owner: no X connection\n");
      std::exit(2);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    win_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard_ = Intern(c_, "CLIPBOARD");
    targets_ = Intern(c_, "TARGETS");
    incr_ = Intern(c_, "INCR");
    png_ = Intern(c_, "image/png");
    xcb_set_selection_owner(c_, win_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    // Wait until the server says so, so the reader never sees the old owner.
    for (;;) {
      xcb_get_selection_owner_reply_t* r =
          xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
      const bool mine = r && r->owner == win_;
      std::free(r);
      if (mine) break;
    }
    thread_ = std::thread([this] { Serve(); });
  }
  ~Owner() {
    stop_ = true;
    thread_.join();
    xcb_disconnect(c_);
  }
  std::size_t sent() const { return sent_; }

 private:
  void Reply(const xcb_selection_request_event_t& req, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(c_, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&n));
    xcb_flush(c_);
  }
  // n bytes into the requestor's property, in requests of at most 4 MiB
  // (the server's request length limit is about 16 MiB).
  void PutPiece(std::size_t n) {
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n; ++i) data[i] = PatternByte(sent_ + i);
    std::size_t at = 0;
    do {
      const std::size_t part = std::min<std::size_t>(n - at, std::size_t{4} << 20);
      xcb_change_property(c_, at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND, requestor_,
                          property_, png_, 8, static_cast<std::uint32_t>(part), data.data() + at);
      at += part;
    } while (at < n);
    sent_ += n;
    xcb_flush(c_);
  }
  void Serve() {
    while (!stop_) {
      xcb_generic_event_t* ev = xcb_poll_for_event(c_);
      if (ev == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const int type = ev->response_type & 0x7F;
      if (type == XCB_SELECTION_REQUEST) {
        const auto req = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
        if (req.target == targets_) {
          const xcb_atom_t list[] = {targets_, png_};
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, req.requestor, req.property, XCB_ATOM_ATOM,
                              32, 2, list);
          Reply(req, req.property);
        } else if (req.target == png_ && b_.kind == Behaviour::Kind::kOnePiece) {
          requestor_ = req.requestor;
          property_ = req.property;
          PutPiece(b_.total);
          Reply(req, req.property);
        } else if (req.target == png_ && b_.kind == Behaviour::Kind::kInPieces) {
          requestor_ = req.requestor;
          property_ = req.property;
          // Told of the requestor's deletions, which ask for the next piece.
          const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
          xcb_change_window_attributes(c_, requestor_, XCB_CW_EVENT_MASK, &mask);
          xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, incr_, 32, 1,
                              &b_.bound);
          inPieces_ = true;
          Reply(req, req.property);
        } else if (req.target != png_) {
          Reply(req, XCB_ATOM_NONE);
        }  // kSilent: no answer at all
      } else if (type == XCB_PROPERTY_NOTIFY && inPieces_) {
        const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (p->window == requestor_ && p->atom == property_ && p->state == XCB_PROPERTY_DELETE) {
          const std::size_t left = b_.total - sent_;
          PutPiece(std::min(left, b_.piece));  // the empty piece ends it
          if (left == 0) inPieces_ = false;
        }
      }
      std::free(ev);
    }
  }

  Behaviour b_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t win_ = 0, requestor_ = 0;
  xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, png_ = 0, property_ = 0;
  bool inPieces_ = false;
  std::atomic<std::size_t> sent_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int failures = 0;

void Expect(bool ok, const char* what) {
  std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

bool IsPattern(const QByteArray& data, std::size_t total) {
  if (static_cast<std::size_t>(data.size()) != total) return false;
  for (std::size_t i = 0; i < total; ++i)
    if (data[static_cast<qsizetype>(i)] != PatternByte(i)) return false;
  return true;
}

X11ClipboardReader::Result ReadPng(QByteArray& out,
                                   X11ClipboardReader::Clock::duration deadline = {}) {
  X11ClipboardReader reader;
  if (!reader.connected()) {
    std::fprintf(stderr, "reader: no X connection\n");
    std::exit(2);
  }
  if (deadline.count() > 0) reader.SetDeadline(X11ClipboardReader::Clock::now() + deadline);
  const std::vector<QString> offered = reader.OfferedTargets({QStringLiteral("image/png")});
  if (offered.size() != 1) return X11ClipboardReader::Result::kNone;
  return reader.Read(QStringLiteral("image/png"), kLimit, out);
}

}  // namespace

int main() {
  using Kind = Behaviour::Kind;
  using R = X11ClipboardReader::Result;
  QByteArray out;
  {
    Owner owner({Kind::kOnePiece, 1000, 0, 0});
    Expect(ReadPng(out) == R::kData && IsPattern(out, 1000), "one piece of 1000 bytes is read");
  }
  {
    Owner owner({Kind::kOnePiece, kLimit, 0, 0});
    Expect(ReadPng(out) == R::kData && IsPattern(out, kLimit), "one piece at the limit is read");
  }
  {
    Owner owner({Kind::kOnePiece, kLimit + 1, 0, 0});
    Expect(ReadPng(out) == R::kTooLong && out.isEmpty(), "one piece a byte over is refused");
  }
  {
    const std::size_t total = std::size_t{3} << 20;
    Owner owner({Kind::kInPieces, total, static_cast<std::uint32_t>(total), 64 * 1024});
    Expect(ReadPng(out) == R::kData && IsPattern(out, total), "3 MiB in pieces is read whole");
  }
  {
    Owner owner({Kind::kInPieces, std::size_t{40} << 20, 32u << 20, 1 << 20});
    Expect(ReadPng(out) == R::kTooLong && out.isEmpty() && owner.sent() == 0,
           "pieces announced past the limit: refused before the first piece");
  }
  {
    // Announces 1 KB, then sends 40 MiB in 1 MiB pieces.
    Owner owner({Kind::kInPieces, std::size_t{40} << 20, 1024, 1 << 20});
    const R r = ReadPng(out);
    std::printf("      the lying owner sent %zu bytes\n", owner.sent());
    Expect(r == R::kTooLong && out.isEmpty() && owner.sent() <= kLimit + (1 << 20),
           "an owner announcing less than it sends is stopped at the limit");
  }
  {
    Owner owner({Kind::kSilent, 0, 0, 0});
    const auto t0 = std::chrono::steady_clock::now();
    const R r = ReadPng(out);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("      gave up on the silent owner after %.1f s\n", waited);
    Expect(r == R::kNone, "an owner that never answers gives nothing");
  }
  {
    // One paste's deadline cuts the wait for the owner short (its own
    // time-out is 5 s): a second's deadline returns well before that.
    Owner owner({Kind::kSilent, 0, 0, 0});
    const auto t0 = std::chrono::steady_clock::now();
    const R r = ReadPng(out, std::chrono::seconds(1));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("      gave up at the paste's deadline after %.1f s\n", waited);
    Expect(r == R::kNone && waited < 4.0, "the paste's deadline ends the wait");
  }
  std::printf("%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
