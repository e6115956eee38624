// Where the lock area lies: offsets no data ever reaches (lock_area.h
// describes the locks taken there; dos_file_sharing.cpp the sharing bytes).
#pragma once

#include <cstdint>

namespace quillet::storage {

namespace lock_layout {
inline constexpr std::uint64_t kBase = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kWholeFileLength = 1024;
inline constexpr std::uint16_t kReaderSlotCount = 1024;
inline constexpr std::uint64_t kRecordBase = kBase + 1024;

inline constexpr std::uint64_t kSharingBase = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kSharingGuard = kSharingBase + 0;
inline constexpr std::uint64_t kSharingHasRead = kSharingBase + 1;
inline constexpr std::uint64_t kSharingHasWrite = kSharingBase + 2;
inline constexpr std::uint64_t kSharingDeniesRead = kSharingBase + 3;
inline constexpr std::uint64_t kSharingDeniesWrite = kSharingBase + 4;
inline constexpr std::uint64_t kSharingCompatibility = kSharingBase + 5;
inline constexpr std::uint64_t kSharingExplicit = kSharingBase + 6;
inline constexpr std::uint64_t kSharingLength = 7;
}  // namespace lock_layout

}  // namespace quillet::storage
