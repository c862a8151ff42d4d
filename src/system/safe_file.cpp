/*
 * Supplies the system-independent parts of the safe replace: random temporary names, a per-folder
 * limit on how often leftovers are swept, a switch that forces named temporaries, recognition of
 * temporary names, and reading a whole file. CopyFileSafely reads the whole source into memory
 * with ReadWholeFile and only then hands the bytes to ReplaceFileContents, so a source that cannot
 * be read never touches the target.
 */
#include "system/safe_file.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <random>

#include "system/file_io.h"
#include "system/safe_file_parts.h"

namespace tesmo {

namespace {

constexpr char kTemporaryPrefix[] = ".tesmo-";
// Length without the terminating NUL, 7 for ".tesmo-", used to skip the prefix when checking a
// name.
constexpr std::size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr std::size_t kRandomLength = 12;

// Atomic, so a test's switch is seen by saves on other threads without a lock.
std::atomic<bool> g_namedOnly{false};

}  // namespace

namespace safe_file_detail {

std::string RandomTemporaryName() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread, seeded once from four random_device draws, so threads never share
  // generator state and need no lock.
  thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  // The array holds 62 letters plus the terminating NUL, so sizeof kLetters - 2 = 61 is the last
  // letter's index and the NUL is never picked.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = kTemporaryPrefix;
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kLetters[pick(generator)];
  return name;
}

bool TimeToSweep(const std::string& folder) {
  constexpr auto kInterval = std::chrono::seconds(5);
  static std::mutex mutex;
  // Grows by one entry for each distinct folder string seen in this process and is never pruned.
  static std::map<std::string, std::chrono::steady_clock::time_point> last;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  // The first call for a folder inserts it and always sweeps. Calls at 0 s, 3 s and 6 s give true,
  // false, true: a refused call leaves the stored time alone, so the interval counts from the last
  // sweep and not from the last request.
  auto [it, fresh] = last.emplace(folder, now);
  if (fresh) return true;
  if (now - it->second < kInterval) return false;
  it->second = now;
  return true;
}

bool NamedTemporariesOnly() {
  return g_namedOnly;
}

void UseNamedTemporariesOnly(bool named) {
  g_namedOnly = named;
}

bool IsTemporaryName(const std::string& name) {
  if (name.size() < kTemporaryPrefixLength + 6) return false;  // older versions used 6 letters
  if (name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0) return false;
  // Every character after the prefix must come from the same set RandomTemporaryName picks from;
  // any length of at least six is accepted, so a twelve-letter name passes.
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter) return false;
  }
  return true;
}

}  // namespace safe_file_detail

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  OpenedFile opened = OpenRegularFile(path, std::numeric_limits<std::int64_t>::max());
  if (!opened.handle) {
    if (error) {
      *error = opened.error == OpenError::kNotRegular ? kNotRegularFileReason
                                                      : DescribeSystemError(opened.systemError);
    }
    return false;
  }
  // Cleared only once the open succeeded, so a failed open leaves the caller's vector as it was; a
  // failed read leaves it partly filled.
  bytes.clear();
  std::uint8_t buffer[65536];
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = ReadAt(opened.handle, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (error) *error = DescribeSystemError(LastSystemError());
      return false;
    }
    // A read of zero bytes ends the loop; each read names its offset explicitly.
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    offset += n;
  }
  return true;
}

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(from, bytes, error)) return false;
  return ReplaceFileContents(to, bytes, error);
}

}  // namespace tesmo
