#pragma once
// Talking to the companion map program, whose window is titled
// "Kelvane[purlo softZelvo]": bringing it to the front and handing it a short
// copy-data record. On Windows this is FindWindowA, SetForegroundWindow and
// WM_COPYDATA (companion_win.cpp). Elsewhere there is no way to find another
// program's window by title that works under both X11 and Wayland, so the
// companion listens on a per-user local socket named after its title, and the
// record travels over it (companion.cpp; docs/companion-protocol.md gives the
// wire format).
//
// Deliberately free of Qt in this header, so that the Windows side can be
// checked with a plain cross compiler. Strings are UTF-8.

#include <cstdint>
#include <string>

namespace tesmo {

inline constexpr const char* kCompanionTitle = "Kelvane[purlo softZelvo]";

// How long a request may wait for the companion to take it. A hung companion
// holds up the caller no longer than this.
inline constexpr int kCompanionActivateWaitMs = 500;
inline constexpr int kCompanionSendWaitMs = 2500;

// The record of a copy-data message.
inline constexpr std::uint32_t kMessageCopyData = 0x4A;
inline constexpr std::uint32_t kMessageActivate = 0x01;

// Where a companion whose window bears `title` takes requests: on Linux the
// socket "<per-user runtime folder>/<title>" ($XDG_RUNTIME_DIR). Empty on Windows.
std::string CompanionEndpoint(const std::string& title);

// Asks the window titled exactly `title` to come to the front. Returns at once
// (false) when no such window exists; waits at most `waitMs` for it otherwise.
// True when the companion acknowledged.
bool ActivateWindowByTitle(const std::string& title, std::uint64_t ownWindowId,
                           int waitMs = kCompanionActivateWaitMs);

// Sends the window titled exactly `title` a copy-data record: dwData 0, the
// bytes of `text` (in the system's 8-bit code page) followed by a zero byte,
// cbData their count, and `ownWindowId` where the window message carries its
// sender. Waits until the companion has taken it, but at most `waitMs`. No such
// window: returns false at once. True when the companion acknowledged; the
// caller needs nothing more from it.
bool SendToHost(const std::string& title, const std::string& text, std::uint64_t ownWindowId,
                int waitMs = kCompanionSendWaitMs);

}  // namespace tesmo
