// The floor for decoding a PNG: only inflating its image data (every IDAT
// chunk through zlib into a small buffer that is thrown away), no filters,
// no pixels. Nothing that makes an icon from a PNG can do less.
// Build: g++ -O2 png_inflate_floor.cpp -lz -o png_inflate_floor

#include <zlib.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_inflate_floor FILE.png\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  // Streamed chunk by chunk: the file is never held whole.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  static unsigned char in[1 << 16], out[1 << 16];
  unsigned long long total = 0;
  int rc = Z_OK;
  if (std::fread(in, 1, 8, f) != 8) return 1;  // the signature
  unsigned char head[8];
  while (rc != Z_STREAM_END && std::fread(head, 1, 8, f) == 8) {
    std::uint32_t len = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                        (std::uint32_t{head[2]} << 8) | head[3];
    const bool idat = head[4] == 'I' && head[5] == 'D' && head[6] == 'A' && head[7] == 'T';
    std::uint32_t left = len;
    while (left > 0) {
      std::size_t want = left < sizeof in ? left : sizeof in;
      std::size_t got = std::fread(in, 1, want, f);
      if (got == 0) return 1;
      left -= static_cast<std::uint32_t>(got);
      if (!idat || rc == Z_STREAM_END) continue;
      z.next_in = in;
      z.avail_in = static_cast<unsigned>(got);
      while (z.avail_in > 0 && rc != Z_STREAM_END) {
        z.next_out = out;
        z.avail_out = sizeof out;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) return 1;
        total += sizeof out - z.avail_out;
      }
    }
    if (std::fread(head, 1, 4, f) != 4) break;  // the CRC
  }
  std::fclose(f);
  inflateEnd(&z);
  std::printf("%llu\n", total);
  return rc == Z_STREAM_END ? 0 : 1;
}
