#include "convert/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

#include "editor/transform.h"
#include "files/icon_writer.h"
#include "files/import_decode.h"

namespace tesmo::convert {

namespace fs = std::filesystem;

namespace {

const char* kProgram = "tesmo-convert: ";

bool EndsWithPngIgnoringCase(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

// Why a picture file could not be read, in words: the reader only says no.
std::string WhyUnreadable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such file";
    return std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "is a folder, not a picture";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (st.st_size > kMaxPictureFileBytes)
    return "is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return "cannot be read";
}

}  // namespace

std::string IconNameFor(const std::string& picture) {
  std::string stem = fs::path(picture).stem().string();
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
                     : (fs::path(options.folder) / IconNameFor(picture)).string();
    std::string key = fs::path(job.output).lexically_normal().string();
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
  const bool asPng = EndsWithPngIgnoringCase(picture);
  StageResult staged = StagePictureFile(picture, asPng);
  if (!staged.fileRead) {
    reason = WhyUnreadable(picture);
    return false;
  }
  if (staged.error != PictureError::kNone || !staged.picture) {
    if (staged.error == PictureError::kPngRejected) {
      reason = staged.pngSignature ? "damaged or unsupported PNG data"
                                   : "not a PNG picture (its first bytes are not PNG's)";
    } else if (!asPng && staged.pngSignature) {
      reason = "is a PNG picture, but its name does not end in .png";
    } else {
      reason = "not a picture that can be read (ICO, BMP, JPEG, GIF or PNG), damaged, or too large";
    }
    return false;
  }
  std::optional<Image32> fitted = staged.picture->Fit(options.halftone);
  if (!fitted) {
    reason = "the picture could not be scaled to 32x32";
    return false;
  }
  icon = *fitted;
  for (Transform t : options.transforms) {
    switch (t) {
      case Transform::kRotate:
        icon = Rotated(icon);
        break;
      case Transform::kFlipH:
        icon = Flipped(icon, 0);
        break;
      case Transform::kFlipV:
        icon = Flipped(icon, 1);
        break;
    }
  }
  return true;
}

std::string ConvertJob(const Job& job, const Options& options) {
  if (!job.error.empty()) return job.error;
  std::error_code ec;
  fs::file_status st = fs::symlink_status(job.output, ec);
  if (!ec && fs::exists(st)) {
    if (fs::is_directory(fs::status(job.output, ec)))
      return kProgram + job.picture + ": cannot write " + job.output + ": it is a folder";
    if (!options.force)
      return kProgram + job.picture + ": " + job.output +
             " already exists (use --force to replace it)";
  }
  Image32 icon;
  std::string reason;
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
  std::atomic<std::size_t> next{0};
  std::atomic<bool> anyFailed{false};
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      std::string message = ConvertJob(jobs[i], options);
      if (!message.empty()) {
        anyFailed = true;
        reporter.Line(message);
      } else if (options.verbose) {
        reporter.Line(jobs[i].picture + " -> " + jobs[i].output, stdout);
      }
      reporter.Step();
    }
  };
  int threads = options.jobs > 0
                    ? options.jobs
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), jobs.size()));
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  reporter.Finish();
  return anyFailed ? kExitSomeFailed : kExitAllConverted;
}

int RunConversion(const Options& options, Reporter& reporter) {
  if (!options.folder.empty()) {
    std::error_code ec;
    fs::file_status st = fs::status(options.folder, ec);
    if (!fs::exists(st)) {
      fs::create_directories(options.folder, ec);
      if (ec) {
        reporter.Line(kProgram + std::string("cannot make the folder ") + options.folder + ": " +
                      ec.message());
        reporter.Finish();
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
