/*
 * Turns the command line's pictures into icon files, one job per picture. PlanJobs names each
 * output (the -o file, or the -d folder plus the picture's stem and ".ico") and refuses any
 * picture whose normalized output repeats an earlier one. RunConversion first makes or checks the
 * -d folder, then RunJobs hands the jobs to workers that each take the next index from a shared
 * atomic counter. Each job runs through ConvertJob: it checks any existing output, MakeIcon reads,
 * fits and transforms the picture, and the icon writer stores it. Failures reach the shared
 * Reporter as messages, and any failure turns the exit status into kExitSomeFailed.
 */
#include "convert/batch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "editor/transform.h"
#include "files/icon_writer.h"
#include "files/import_decode.h"
#include "system/safe_file.h"
#include "system/file_io.h"

namespace tesmo::convert {

namespace fs = std::filesystem;

namespace {

const char* kProgram = "tesmo-convert: ";

// Paths are UTF-8 on Windows (system/file_io.h), but std::filesystem reads
// and writes a narrow string in the system's ANSI code page there: a name
// beyond it would come out garbled, and a check of an existing file would
// look at another name. These two keep the file layer's encoding.
fs::path ToFsPath(const std::string& path) {
#ifdef _WIN32
  return fs::path(std::u8string(path.begin(), path.end()));
#else
  return fs::path(path);
#endif
}

std::string FromFsPath(const fs::path& path) {
#ifdef _WIN32
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
#else
  return path.string();
#endif
}

// Compares the last four characters case-insensitively: "photo.PNG" gives ".PNG", lowered to
// ".png", so true; "a.png.jpg" gives false, and any name shorter than four characters is false.
// Only this decides whether the import reads the bytes as PNG or by their contents.
bool EndsWithPngIgnoringCase(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

// Why a picture file could not be read, in words: the reader only says no.
std::string WhyUnreadable(const std::string& path) {
  // The file is opened a second time only to learn why, because the staged read reports just that
  // it failed. The MiB figure is the limit shifted right by 20, which rounds down. kDenied and
  // kOther use the system's own description when there is an error number, else the generic text
  // below.
  const OpenedFile opened = OpenRegularFile(path, kMaxPictureFileBytes);
  switch (opened.error) {
    case OpenError::kMissing:
      return "no such file";
    case OpenError::kDirectory:
      return "is a folder, not a picture";
    case OpenError::kNotRegular:
      return "is not a regular file";
    case OpenError::kTooLarge:
      return "is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
    case OpenError::kDenied:
    case OpenError::kOther:
      if (opened.systemError != 0) return DescribeSystemError(opened.systemError);
      break;
    case OpenError::kNone:
      break;
  }
  return "cannot be read";
}

// Starts a worker on a thread of its own.
std::thread StartThread(std::function<void()> work) {
  // This is the StartWorker that the three-argument RunJobs uses.
  return std::thread(std::move(work));
}

}  // namespace

// stem() drops only the last extension, so "a/b.tar.gz" becomes "b.tar.ico". A path whose stem is
// empty, "." or ".." (such as "dir/" or "..") becomes "picture.ico".
std::string IconNameFor(const std::string& picture) {
  std::string stem = FromFsPath(ToFsPath(picture).stem());
  if (stem.empty() || stem == "." || stem == "..") stem = "picture";
  return stem + ".ico";
}

std::vector<Job> PlanJobs(const Options& options) {
  std::vector<Job> jobs;
  jobs.reserve(options.pictures.size());
  std::map<std::string, std::size_t> firstByOutput;
  for (const std::string& picture : options.pictures) {
    Job job;
    job.picture = picture;
    job.output = options.folder.empty()
                     ? options.output
                     : FromFsPath(ToFsPath(options.folder) / ToFsPath(IconNameFor(picture)));
    std::string key = FromFsPath(ToFsPath(job.output).lexically_normal());
    // emplace keeps the first index for a key, so every later duplicate names the first picture.
    // Keys are lexically normalized, so "out/./a.ico" and "out/a.ico" collide. A refused job is
    // still kept in the list, and ConvertJob returns its error without reading anything.
    auto [it, fresh] = firstByOutput.emplace(key, jobs.size());
    if (!fresh) {
      job.error = std::string(kProgram) + picture + ": its icon " + job.output +
                  " would replace the one made from " + jobs[it->second].picture +
                  "; convert it separately";
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

bool MakeIcon(const std::string& picture, const Options& options, Image32& icon,
              std::string& reason) {
  // The name, not the bytes, chooses PNG reading. A PNG under another name is therefore refused,
  // and the reasons below explain that case.
  const bool asPng = EndsWithPngIgnoringCase(picture);
  StageResult staged = StagePictureFile(picture, asPng);
  if (!staged.fileRead) {
    reason = WhyUnreadable(picture);
    return false;
  }
  // The first matching case gives the reason. A refused .png is split by whether its first bytes
  // carry PNG's signature; then an over-budget decode; then a PNG whose name lacks .png; else the
  // general text.
  if (staged.error != PictureError::kNone || !staged.picture) {
    if (staged.error == PictureError::kPngRejected) {
      reason = staged.pngSignature ? "damaged or unsupported PNG data"
                                   : "not a PNG picture (its first bytes are not PNG's)";
    } else if (staged.overBudget) {
      reason = "decoding it would take more work than a file of its size is allowed";
    } else if (!asPng && staged.pngSignature) {
      reason = "is a PNG picture, but its name does not end in .png";
    } else {
      reason = "not a picture that can be read (ICO, BMP, JPEG, GIF or PNG), damaged, or too large";
    }
    return false;
  }
  // Fit scales by averaging when halftone is set, else by taking one pixel per icon pixel. An
  // empty result means the picture cannot be scaled.
  std::optional<Image32> fitted = staged.picture->Fit(options.halftone);
  if (!fitted) {
    reason = "the picture could not be scaled to 32x32";
    return false;
  }
  icon = *fitted;
  // Transforms apply to the 32x32 result in command-line order, so "--rotate --flip h" rotates
  // first and then mirrors, which differs from the reverse order.
  for (Transform t : options.transforms) {
    switch (t) {
      case Transform::kRotate:
        icon = RotatedClockwise(icon);
        break;
      case Transform::kFlipH:
        icon = MirroredLeftRight(icon);
        break;
      case Transform::kFlipV:
        icon = MirroredTopBottom(icon);
        break;
    }
  }
  return true;
}

std::string ConvertJob(const Job& job, const Options& options) {
  if (!job.error.empty()) return job.error;
  std::error_code ec;
  // symlink_status looks at a link itself, so a link counts as existing even if its target is
  // missing. If the status call fails, these checks are skipped and the write decides.
  fs::file_status st = fs::symlink_status(ToFsPath(job.output), ec);
  if (!ec && fs::exists(st)) {
    const PathKind kind = KindOfPath(job.output);
    if (kind == PathKind::kDirectory)
      return kProgram + job.picture + ": cannot write " + job.output + ": it is a folder";
    // A device, fifo or socket is never replaced, --force or not: as root,
    // "-o /dev/stdout" would otherwise replace the system's own node.
    if (kind == PathKind::kSpecial)
      return kProgram + job.picture + ": cannot write " + job.output + ": " + kNotRegularFileReason;
    // This runs before any decoding, so an existing output without --force costs no reading of the
    // picture.
    if (!options.force)
      return kProgram + job.picture + ": " + job.output +
             " already exists (use --force to replace it)";
  }
  Image32 icon;
  std::string reason;
  // Whatever reading throws becomes this picture's message. bad_alloc is caught first because it
  // is also a std::exception and would otherwise give its what() text.
  try {
    if (!MakeIcon(job.picture, options, icon, reason))
      return kProgram + job.picture + ": " + reason;
  } catch (const std::bad_alloc&) {
    return kProgram + job.picture + ": not enough memory to read it";
  } catch (const std::exception& e) {
    return kProgram + job.picture + ": " + e.what();
  }
  std::string error;
  if (!WriteIconFile(job.output, icon, options.background, IconForm::kAlphaAndMask, &error))
    return kProgram + job.picture + ": cannot write " + job.output + ": " + error;
  return {};
}

int RunJobs(const std::vector<Job>& jobs, const Options& options, Reporter& reporter) {
  return RunJobs(jobs, options, reporter, StartThread);
}

int RunJobs(const std::vector<Job>& jobs, const Options& options, Reporter& reporter,
            const StartWorker& start) {
  // Each fetch-and-increment of next hands out one job index exactly once, so jobs start in order
  // but may finish in any order. anyFailed is only ever set, never cleared.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> anyFailed{false};
  // Nothing may leave a worker: an exception there would end the whole
  // process. Whatever one picture throws is that picture's failure.
  auto report = [&](const std::string& message) noexcept {
    anyFailed = true;
    try {
      reporter.Line(message);
    } catch (...) {
      // Not even the message could be made: the exit status still tells.
    }
  };
  auto work = [&]() noexcept {
    // A worker stops once its fetched index is past the end. With 3 jobs and 2 workers, indices 0
    // to 2 are handed out, and each worker's next fetch (3 or 4) ends its loop.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        std::string message = ConvertJob(jobs[i], options);
        if (!message.empty()) {
          report(message);
        } else if (options.verbose) {
          // Verbose success lines go to stdout; failures go to the Reporter's error stream.
          reporter.Line(jobs[i].picture + " -> " + jobs[i].output, stdout);
        }
      } catch (const std::bad_alloc&) {
        report(kProgram + jobs[i].picture + ": not enough memory to convert it");
      } catch (const std::exception& e) {
        report(kProgram + jobs[i].picture + ": " + e.what());
      } catch (...) {
        report(kProgram + jobs[i].picture + ": failed");
      }
      // Step counts failed jobs too, so the progress reaches the total. Its exceptions are
      // swallowed because nothing may leave the worker.
      try {
        reporter.Step();
      } catch (...) {
      }
    }
  };
  // Example: no -j on 8 cores with 3 jobs gives min(8, 3) = 3 threads, two started below and the
  // calling thread as the third. With no jobs, threads becomes 0, nothing is started, and work()
  // returns at once.
  int threads = options.jobs > 0
                    ? options.jobs
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), jobs.size()));
  std::vector<std::thread> pool;
  // A thread that cannot be started leaves its share to the others (this one
  // always works): every picture is still converted, just with fewer at once.
  std::string notStarted;
  // t starts at 1 because the calling thread is itself the last worker.
  for (int t = 1; t < threads; ++t) {
    try {
      pool.push_back(start(work));
    } catch (const std::exception& e) {
      notStarted = e.what();
      break;
    }
  }
  if (!notStarted.empty()) {
    try {
      reporter.Line(std::string(kProgram) + "could start only " + std::to_string(pool.size() + 1) +
                    " of " + std::to_string(threads) + " workers (" + notStarted +
                    "); converting with those");
    } catch (...) {
    }
  }
  work();
  // Every worker is joined before Finish, so no Line or Step can come after the bar is cleared.
  for (auto& t : pool)
    if (t.joinable()) t.join();
  reporter.Finish();
  return anyFailed ? kExitSomeFailed : kExitAllConverted;
}

int RunConversion(const Options& options, Reporter& reporter) {
  if (!options.folder.empty()) {
    std::error_code ec;
    // status follows links, so a link to a folder is accepted. If status itself fails, st does not
    // count as existing, and create_directories (which also makes missing parents) reports the
    // error.
    fs::file_status st = fs::status(ToFsPath(options.folder), ec);
    if (!fs::exists(st)) {
      fs::create_directories(ToFsPath(options.folder), ec);
      if (ec) {
        reporter.Line(kProgram + std::string("cannot make the folder ") + options.folder + ": " +
                      ec.message());
        reporter.Finish();
        // When the folder is unusable nothing is planned or converted, and the status is 1, not
        // the usage status 2.
        return kExitSomeFailed;
      }
    } else if (!fs::is_directory(st)) {
      reporter.Line(kProgram + options.folder + " is not a folder");
      reporter.Finish();
      return kExitSomeFailed;
    }
  }
  return RunJobs(PlanJobs(options), options, reporter);
}

}  // namespace tesmo::convert
