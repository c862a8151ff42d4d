#pragma once
// The three fixed header records of every icon file, carried in the program
// (ids 101: icon directory, 102: directory entry, 103: bitmap header).

#include <cstdint>
#include <span>

namespace tesmo {

// The bytes of record `id` (101, 102 or 103); empty for any other id.
std::span<const std::uint8_t> IconHeaderRecord(int id);

}  // namespace tesmo
