// The companion transport on Windows: the companion's top-level window is
// found by its exact title, brought to the front, and sent WM_COPYDATA.
#include <windows.h>

#include <string>

#include "platform/companion.h"
#include "system/file_io.h"

namespace tesmo {

namespace {

// UTF-8 to the system ANSI code page, which FindWindowA and the record use.
std::string ToAnsi(const std::string& utf8) {
  const std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty()) return {};
  const int wideLength = static_cast<int>(wide.size());
  const int ansiLength =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(ansiLength > 0 ? ansiLength : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), ansiLength, nullptr,
                      nullptr);
  return ansi;
}

HWND FindByTitle(const std::string& title) {
  return FindWindowA(nullptr, ToAnsi(title).c_str());
}

}  // namespace

std::string CompanionEndpoint(const std::string&) {
  return {};
}

bool ActivateWindowByTitle(const std::string& title, std::uint64_t, int) {
  HWND window = FindByTitle(title);
  if (window == nullptr) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  return SetForegroundWindow(window) != FALSE;
}

bool SendToHost(const std::string& title, const std::string& text, std::uint64_t ownWindowId,
                int waitMs) {
  HWND window = FindByTitle(title);
  if (window == nullptr) return false;
  // The ANSI bytes and their terminating zero stay alive until the send returns.
  std::string ansi = ToAnsi(text);
  COPYDATASTRUCT record{};
  record.dwData = 0;
  record.cbData = static_cast<DWORD>(ansi.size() + 1);
  record.lpData = ansi.data();
  // Synchronous like SendMessageA, but a companion that stops responding
  // cannot hold the editor's close for more than `waitMs`.
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_COPYDATA, static_cast<WPARAM>(ownWindowId),
                             reinterpret_cast<LPARAM>(&record), SMTO_BLOCK | SMTO_ABORTIFHUNG,
                             static_cast<UINT>(waitMs), &result) != 0;
}

}  // namespace tesmo
