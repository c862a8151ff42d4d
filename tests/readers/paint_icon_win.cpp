// Windows' own icon loader on one .ico file: LoadImageW reads it, DrawIconEx
// paints it at 32×32 onto a surface filled with a known colour, and the
// surface is written out as a binary PPM. Built with the MinGW-w64 cross
// compiler and run under wine by check_wine_icon_loader.sh.
//
// Usage: paint_icon_win.exe ICON OUT.ppm RRGGBB

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "paint_icon_win: %s failed (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: paint_icon_win ICON OUT.ppm RRGGBB\n");
    return 2;
  }
  const unsigned long rgb = std::wcstoul(argv[3], nullptr, 16);
  const BYTE red = static_cast<BYTE>(rgb >> 16), green = static_cast<BYTE>(rgb >> 8),
             blue = static_cast<BYTE>(rgb);
  constexpr int kSide = 32;

  HICON icon =
      static_cast<HICON>(LoadImageW(nullptr, argv[1], IMAGE_ICON, kSide, kSide, LR_LOADFROMFILE));
  if (icon == nullptr) return Fail("LoadImageW");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dc == nullptr || surface == nullptr || bits == nullptr) return Fail("CreateDIBSection");
  HGDIOBJ old = SelectObject(dc, surface);

  auto* px = static_cast<BYTE*>(bits);
  for (int i = 0; i < kSide * kSide; ++i) {
    px[4 * i] = blue;
    px[4 * i + 1] = green;
    px[4 * i + 2] = red;
    px[4 * i + 3] = 0;
  }
  if (!DrawIconEx(dc, 0, 0, icon, kSide, kSide, 0, nullptr, DI_NORMAL)) return Fail("DrawIconEx");
  GdiFlush();

  FILE* out = _wfopen(argv[2], L"wb");
  if (out == nullptr) return Fail("_wfopen");
  std::fprintf(out, "P6\n%d %d\n255\n", kSide, kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const BYTE pixel[3] = {px[4 * i + 2], px[4 * i + 1], px[4 * i]};
    std::fwrite(pixel, 1, 3, out);
  }
  const bool written = std::fclose(out) == 0;

  SelectObject(dc, old);
  DeleteObject(surface);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DestroyIcon(icon);
  return written ? 0 : Fail("writing the picture");
}
