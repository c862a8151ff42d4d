// The floor for decoding a PNG: only inflating its image data (every IDAT
// chunk through zlib into a small buffer that is thrown away), no filters,
// no pixels. Nothing that makes an icon from a PNG can do less.
// Build: g++ -O2 png_inflate_floor.cpp -lz -o png_inflate_floor

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_inflate_floor FILE.png\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<unsigned char> file;
  unsigned char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) file.insert(file.end(), buf, buf + n);
  std::fclose(f);

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  unsigned long long out = 0;
  std::size_t at = 8;
  int rc = Z_OK;
  while (at + 12 <= file.size() && rc != Z_STREAM_END) {
    std::uint32_t len = (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) |
                        (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
    const unsigned char* type = &file[at + 4];
    if (at + 12 + len > file.size()) break;
    if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T') {
      z.next_in = &file[at + 8];
      z.avail_in = len;
      while (z.avail_in > 0 && rc != Z_STREAM_END) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) return 1;
        out += sizeof buf - z.avail_out;
      }
    }
    at += 12 + len;
  }
  inflateEnd(&z);
  std::printf("%llu\n", out);
  return rc == Z_STREAM_END ? 0 : 1;
}
