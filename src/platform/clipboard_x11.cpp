#include "platform/clipboard_x11.h"

// X11 only: the build compiles this file where xcb exists.
#ifndef _WIN32

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tesmo {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// TARGETS lists a few dozen atoms; a longer list is not read.
constexpr std::size_t kMaxTargetsBytes = 64 * 1024;

// The next event of `c` the predicate accepts (others are dropped), or
// nullptr at the deadline or on a broken connection. The caller frees it.
template <typename Pred>
xcb_generic_event_t* WaitFor(xcb_connection_t* c, Pred accept,
                             std::chrono::steady_clock::time_point deadline) {
  xcb_flush(c);
  for (;;) {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      if (accept(ev)) return ev;
      std::free(ev);
    }
    if (xcb_connection_has_error(c)) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return nullptr;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    const int n = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (n < 0 && errno != EINTR) return nullptr;
  }
}

}  // namespace

// A window of this connection that receives one conversion, destroyed after
// it: a transfer abandoned half-way can never write into the next one's
// property.
struct X11ClipboardReader::Window {
  xcb_connection_t* c;
  xcb_window_t id;
  Window(xcb_connection_t* conn, xcb_window_t root) : c(conn), id(xcb_generate_id(conn)) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
  }
  ~Window() {
    xcb_destroy_window(c, id);
    xcb_flush(c);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
};

X11ClipboardReader::X11ClipboardReader(const char* displayName) {
  int screenNumber = 0;
  c_ = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(c_)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  for (int i = 0; it.rem > 0 && i < screenNumber; ++i) xcb_screen_next(&it);
  if (it.rem > 0) root_ = it.data->root;
  clipboard_ = Atom("CLIPBOARD", false);
  targets_ = Atom("TARGETS", false);
  incr_ = Atom("INCR", false);
  property_ = Atom("TESMO_PASTE", false);
}

X11ClipboardReader::~X11ClipboardReader() {
  if (c_ != nullptr) xcb_disconnect(c_);
}

bool X11ClipboardReader::connected() const {
  return c_ != nullptr && !xcb_connection_has_error(c_) && root_ != 0 && clipboard_ != 0 &&
         targets_ != 0 && incr_ != 0 && property_ != 0;
}

std::uint32_t X11ClipboardReader::Atom(const char* name, bool onlyIfExists) {
  if (c_ == nullptr || xcb_connection_has_error(c_)) return XCB_ATOM_NONE;
  xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
      c_, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr));
  return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::vector<QString> X11ClipboardReader::OfferedTargets(const std::vector<QString>& wanted) {
  std::vector<QString> offered;
  if (!connected()) return offered;
  QByteArray list;
  if (Convert(targets_, kMaxTargetsBytes, list) != Result::kData) return offered;
  std::vector<std::uint32_t> atoms(static_cast<std::size_t>(list.size()) / 4);
  if (!atoms.empty()) std::memcpy(atoms.data(), list.constData(), atoms.size() * 4);
  for (const QString& name : wanted) {
    // A name nobody has interned cannot be among the targets.
    const std::uint32_t atom = Atom(name.toLatin1().constData(), true);
    if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) != atoms.end())
      offered.push_back(name);
  }
  return offered;
}

X11ClipboardReader::Result X11ClipboardReader::Read(const QString& target, std::size_t maxBytes,
                                                    QByteArray& out) {
  out.clear();
  if (!connected()) return Result::kNone;
  const std::uint32_t atom = Atom(target.toLatin1().constData(), true);
  if (atom == XCB_ATOM_NONE) return Result::kNone;
  return Convert(atom, maxBytes, out);
}

X11ClipboardReader::Result X11ClipboardReader::Convert(std::uint32_t target, std::size_t maxBytes,
                                                       QByteArray& out) {
  out.clear();
  {
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return Result::kNone;
  }
  const Window win(c_, root_);
  const Clock::time_point start = Clock::now();
  const Clock::time_point transferDeadline = std::min(start + kTransferTimeout, deadline_);
  auto stepDeadline = [&] { return std::min(Clock::now() + kStepTimeout, transferDeadline); };

  // A server time stamp for the request (owners may refuse CurrentTime):
  // the time of a property change on our own window.
  xcb_change_property(c_, XCB_PROP_MODE_APPEND, win.id, property_, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  if (xcb_generic_event_t* ev = WaitFor(
          c_,
          [&](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            return p->window == win.id;
          },
          stepDeadline())) {
    time = reinterpret_cast<xcb_property_notify_event_t*>(ev)->time;
    std::free(ev);
  } else {
    return Result::kNone;
  }
  xcb_delete_property(c_, win.id, property_);

  xcb_convert_selection(c_, win.id, clipboard_, target, property_, time);
  xcb_generic_event_t* notify = WaitFor(
      c_,
      [&](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        auto* s = reinterpret_cast<xcb_selection_notify_event_t*>(e);
        return s->requestor == win.id && s->selection == clipboard_;
      },
      stepDeadline());
  if (notify == nullptr) return Result::kNone;
  const bool refused =
      reinterpret_cast<xcb_selection_notify_event_t*>(notify)->property == XCB_ATOM_NONE;
  std::free(notify);
  if (refused) return Result::kNone;

  // The property's type and length, without its value.
  auto lengthOf = [&](xcb_atom_t& type, std::uint32_t& bytes) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, win.id, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    if (!r) return false;
    type = r->type;
    bytes = r->bytes_after;
    return true;
  };
  // Reads the whole property (its length known) and deletes it.
  auto take = [&](std::uint32_t bytes, QByteArray& into) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_,
        xcb_get_property(c_, 1, win.id, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, (bytes + 3) / 4),
        nullptr));
    if (!r || r->bytes_after != 0) return false;  // changed meanwhile
    const int got = xcb_get_property_value_length(r.get());
    into.append(static_cast<const char*>(xcb_get_property_value(r.get())), got);
    return true;
  };

  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint32_t length = 0;
  if (!lengthOf(type, length)) return Result::kNone;
  if (type != incr_) {
    if (length > maxBytes) {
      xcb_delete_property(c_, win.id, property_);
      return Result::kTooLong;
    }
    if (!take(length, out)) {
      out.clear();
      return Result::kNone;
    }
    return Result::kData;
  }

  // In pieces: the property holds a lower bound of the whole length (some
  // owners leave it empty: then the pieces alone tell).
  {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, win.id, property_, incr_, 0, 1), nullptr));
    if (!r) return Result::kNone;
    std::uint32_t bound = 0;
    if (xcb_get_property_value_length(r.get()) >= 4)
      std::memcpy(&bound, xcb_get_property_value(r.get()), 4);
    // Not deleting the property leaves the transfer unstarted.
    if (bound > maxBytes) return Result::kTooLong;
  }
  // Room for the most that will be taken, so the data is never moved: pages
  // not yet written cost address space, not memory.
  out.reserve(static_cast<qsizetype>(maxBytes));
  xcb_delete_property(c_, win.id, property_);  // asks for the first piece
  for (;;) {
    xcb_generic_event_t* ev = WaitFor(
        c_,
        [&](xcb_generic_event_t* e) {
          if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
          auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
          return p->window == win.id && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        stepDeadline());
    if (ev == nullptr) {
      out.clear();
      return Result::kNone;
    }
    std::free(ev);
    if (!lengthOf(type, length)) {
      out.clear();
      return Result::kNone;
    }
    if (length == 0) {  // the empty piece ends the transfer
      xcb_delete_property(c_, win.id, property_);
      xcb_flush(c_);
      return Result::kData;
    }
    if (length > maxBytes - static_cast<std::size_t>(out.size())) {
      out.clear();
      return Result::kTooLong;
    }
    if (!take(length, out)) {  // deleting it asks for the next piece
      out.clear();
      return Result::kNone;
    }
  }
}

}  // namespace tesmo

#endif  // _WIN32
