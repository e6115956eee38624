// DOS error codes and open modes: the numbers the file layer answers and
// takes, shared by the engine and the table layer.
#pragma once

#include <cstdint>

namespace quillet::storage {

// DOS error codes produced by this layer.
namespace dos {
inline constexpr std::uint16_t kOk = 0;
inline constexpr std::uint16_t kInvalidFunction = 1;  // also: locking unsupported
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;      // also: latched by a short write
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInsufficientMemory = 8;
inline constexpr std::uint16_t kInvalidAccess = 12;
inline constexpr std::uint16_t kNotSameDevice = 17;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kSharingViolation = 32;
inline constexpr std::uint16_t kLockViolation = 33;
inline constexpr std::uint16_t kDiskFull = 39;
inline constexpr std::uint16_t kFileExists = 80;
}  // namespace dos

// The low byte of a DOS open mode: access in bits 0-1, sharing in bits 4-6.
namespace open_mode {
inline constexpr std::uint8_t kReadOnly = 0x00;
inline constexpr std::uint8_t kWriteOnly = 0x01;
inline constexpr std::uint8_t kReadWrite = 0x02;
inline constexpr std::uint8_t kAccessMask = 0x03;

inline constexpr std::uint8_t kCompatibility = 0x00;
inline constexpr std::uint8_t kDenyAll = 0x10;
inline constexpr std::uint8_t kDenyWrite = 0x20;
inline constexpr std::uint8_t kDenyRead = 0x30;
inline constexpr std::uint8_t kDenyNone = 0x40;
inline constexpr std::uint8_t kSharingMask = 0x70;
}  // namespace open_mode

// Maps an errno value to its DOS error code. The only place where errno
// values are translated.
std::uint16_t dosErrorFromErrno(int err);

}  // namespace quillet::storage
