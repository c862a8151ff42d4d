#pragma once
// The picture corpus of tests/make_bad_pictures.py (sound, broken, lying and
// hostile files, and the variants with their expected pixels), written into a
// folder by the script itself. TESMO_BAD_PICTURES_SCRIPT is its absolute path,
// set by the tests' CMakeLists.

#include <cstdlib>
#include <string>

namespace tesmo::test {

// Writes the corpus into `folder`; false if the script failed.
inline bool MakeBadPictures(const std::string& folder) {
  const std::string command = std::string("/usr/bin/python3 '") + TESMO_BAD_PICTURES_SCRIPT +
                              "' '" + folder + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace tesmo::test
