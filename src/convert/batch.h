#pragma once
// Converting pictures to icons from the command line: the same reading,
// fitting and writing the editor uses for Open and Save, once per picture,
// several pictures at a time.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "convert/options.h"
#include "convert/progress.h"
#include "editor/image.h"

namespace tesmo::convert {

inline constexpr int kExitAllConverted = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// The icon's file name for a picture in -d mode: its base name without the
// last extension, plus ".ico" ("a/photo.jpg" -> "photo.ico", "x" -> "x.ico").
std::string IconNameFor(const std::string& picture);

struct Job {
  std::string picture;
  std::string output;
  std::string error;  // set when the job is refused before converting
};

// One job per picture, outputs named for -o or -d. A picture whose icon would
// land on the same file as an earlier picture's is refused (error set), since
// writing both would leave only the last.
std::vector<Job> PlanJobs(const Options& options);

// Reads `picture` and makes its icon exactly as the editor's import does
// (same reading, same fitting), then applies the transforms in order. On
// failure returns false and sets `reason` (English, without the file name).
bool MakeIcon(const std::string& picture, const Options& options, Image32& icon,
              std::string& reason);

// Everything for one job: refusal to replace without --force, the icon, the
// safe write. Returns "" on success, else the message naming the file.
std::string ConvertJob(const Job& job, const Options& options);

// Runs every job on up to `options.jobs` threads (one per core when 0),
// reporting failures as they happen. Returns the exit status (0 or 1).
// A job's failure, whatever it throws, is reported as that picture's; a
// worker thread that cannot be started leaves its share to the others.
int RunJobs(const std::vector<Job>& jobs, const Options& options, Reporter& reporter);

// The same with the way worker threads are started (tests make it fail).
using StartWorker = std::function<std::thread(std::function<void()>)>;
int RunJobs(const std::vector<Job>& jobs, const Options& options, Reporter& reporter,
            const StartWorker& start);

// The whole program after parsing: the -d folder is made when missing, the
// jobs are planned and run. Returns the exit status.
int RunConversion(const Options& options, Reporter& reporter);

}  // namespace tesmo::convert
