// The companion transport on Windows, for real: a hidden top-level window of
// this very process, titled as the companion's, receives the copy-data
// message, and the record is checked byte for byte.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/companion.h"

namespace tesmo {
namespace {

struct Received {
  int count = 0;
  WPARAM sender = 0;
  ULONG_PTR dwData = 0xFFFF;
  DWORD cbData = 0;
  std::vector<std::uint8_t> bytes;
};

Received g_received;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    ++g_received.count;
    g_received.sender = wParam;
    g_received.dwData = record->dwData;
    g_received.cbData = record->cbData;
    const auto* data = static_cast<const std::uint8_t*>(record->lpData);
    g_received.bytes.assign(data, data + record->cbData);
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class CompanionWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received = Received{};
    WNDCLASSW type{};
    type.lpfnWndProc = ReceiverProc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"TesmoTestCompanion";
    RegisterClassW(&type);  // already there after the first test: that is fine
    // Never shown: FindWindowA finds hidden top-level windows as well.
    companion_ =
        CreateWindowExW(0, L"TesmoTestCompanion", L"Kelvane[purlo softZelvo]", WS_OVERLAPPEDWINDOW,
                        0, 0, 100, 100, nullptr, nullptr, type.hInstance, nullptr);
    ASSERT_NE(companion_, nullptr) << "no window could be made (wine needs its null "
                                      "graphics driver when there is no display)";
    editor_ = CreateWindowExW(0, L"TesmoTestCompanion", L"editor", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                              100, nullptr, nullptr, type.hInstance, nullptr);
    ASSERT_NE(editor_, nullptr);
  }
  void TearDown() override {
    if (companion_) DestroyWindow(companion_);
    if (editor_) DestroyWindow(editor_);
  }

  HWND companion_ = nullptr;
  HWND editor_ = nullptr;
};

TEST_F(CompanionWinTest, TheRecordArrivesByteForByteWithTheSendersHandle) {
  const auto sender = reinterpret_cast<std::uint64_t>(editor_);
  ASSERT_TRUE(SendToHost(kCompanionTitle, "123_1", sender));
  ASSERT_EQ(g_received.count, 1);
  EXPECT_EQ(g_received.sender, static_cast<WPARAM>(sender));
  EXPECT_EQ(g_received.dwData, 0u);
  EXPECT_EQ(g_received.cbData, 6u);
  EXPECT_EQ(g_received.bytes, (std::vector<std::uint8_t>{'1', '2', '3', '_', '1', 0}));
}

TEST_F(CompanionWinTest, NoWindowOfThatTitleMeansNothingIsSent) {
  EXPECT_FALSE(SendToHost("Kelvane[purlo softZelvo] ", "123_1", 1));
  EXPECT_FALSE(SendToHost("kelvane[purlo softzelvo]x", "123_1", 1));
  EXPECT_FALSE(ActivateWindowByTitle("no such window here", 1));
  EXPECT_EQ(g_received.count, 0);
}

TEST_F(CompanionWinTest, TheCompanionIsFoundAndBroughtToTheFront) {
  EXPECT_TRUE(ActivateWindowByTitle(kCompanionTitle, reinterpret_cast<std::uint64_t>(editor_)));
  EXPECT_EQ(GetForegroundWindow(), companion_);
  EXPECT_EQ(g_received.count, 0);  // activation sends no record
}

TEST_F(CompanionWinTest, TheEndpointIsTheWindowItself) {
  // No socket on Windows: the companion is reached through its window.
  EXPECT_EQ(CompanionEndpoint(kCompanionTitle), "");
}

}  // namespace
}  // namespace tesmo
