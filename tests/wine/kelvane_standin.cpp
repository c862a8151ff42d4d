// A stand-in for the companion map program, for the end-to-end tests under
// wine: a top-level window titled "Kelvane[purlo softZelvo]" that takes the
// link mode's WM_COPYDATA and then reads the two files the editor leaves in
// the per-user application-data folder, as the map program does. It finds
// that folder through the shell on its own, not with the editor's code.
//
//   kelvane_standin.exe FOLDER_NAME REPORT_FOLDER
//
// FOLDER_NAME is the name of the folder holding the editor (its data folder
// is <application data>\FOLDER_NAME). Once its window exists it writes
// REPORT_FOLDER\ready. Each WM_COPYDATA appends one line to
// REPORT_FOLDER\report.txt (UTF-8):
//
//   copydata dwData=<n> cbData=<n> data=<hex bytes> sender=<title of the wParam window>
//       foreground=<1 if this window was the foreground window> tolv.sys=<bytes read>
//       vossik.sys=<bytes read>      (all on one line; -1 for a file it could not read)
//
// and stores what it read of the two files as REPORT_FOLDER\tolv.sys and
// REPORT_FOLDER\vossik.sys. It runs until its window is closed.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring gDataFolder;
std::wstring gReportFolder;

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

bool ReadWhole(const std::wstring& path, std::vector<char>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[8192];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  CloseHandle(file);
  return ok;
}

void WriteWhole(const std::wstring& path, const std::string& bytes, bool append) {
  HANDLE file = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                            FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Reads one hand-over file and keeps a copy of what it read; its size, or -1.
long long TakeFile(const wchar_t* name) {
  std::vector<char> bytes;
  if (!ReadWhole(gDataFolder + L"\\" + name, bytes)) return -1;
  WriteWhole(gReportFolder + L"\\" + name, std::string(bytes.begin(), bytes.end()), false);
  return static_cast<long long>(bytes.size());
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    char line[256];
    std::snprintf(line, sizeof line, "copydata dwData=%llu cbData=%lu data=",
                  static_cast<unsigned long long>(record->dwData),
                  static_cast<unsigned long>(record->cbData));
    std::string report = line;
    const auto* data = static_cast<const unsigned char*>(record->lpData);
    for (DWORD i = 0; i < record->cbData && data != nullptr; ++i) {
      std::snprintf(line, sizeof line, i ? " %02x" : "%02x", data[i]);
      report += line;
    }
    wchar_t title[256] = {};
    GetWindowTextW(reinterpret_cast<HWND>(wParam), title, 256);
    report += " sender=" + Utf8(title);
    report += std::string(" foreground=") + (GetForegroundWindow() == window ? "1" : "0");
    // The files the message tells of, read while the editor waits for the answer.
    report += " tolv.sys=" + std::to_string(TakeFile(L"tolv.sys"));
    report += " vossik.sys=" + std::to_string(TakeFile(L"vossik.sys"));
    WriteWhole(gReportFolder + L"\\report.txt", report + "\n", true);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvane_standin.exe FOLDER_NAME REPORT_FOLDER\n");
    return 2;
  }
  wchar_t appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) {
    std::fprintf(stderr, "kelvane_standin: no application-data folder\n");
    return 1;
  }
  gDataFolder = std::wstring(appData) + L"\\" + argv[1];
  gReportFolder = argv[2];
  // At the end of a session Windows asks the programs in order of their
  // shutdown level, higher first: the stand-in (like a map program waiting for
  // the editor's icon) is asked after the editor, which is at the default.
  SetProcessShutdownParameters(0x100, 0);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KelvaneStandIn";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Kelvane[purlo softZelvo]",
                                WS_OVERLAPPEDWINDOW, 900, 0, 120, 80, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  WriteWhole(gReportFolder + L"\\ready", Utf8(gDataFolder) + "\n", false);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
