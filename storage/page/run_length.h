// Run-length coding of a page's record area.
//
// Coded form: groups of  L (base-128, low 7 bits first, 0x80 on all but the
// last byte), L literal bytes, R (same form) = R more copies of the last
// literal byte. The last group has no R and may have L = 0. Only runs of four
// or more equal bytes are coded; the run's first byte ends the literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet::storage {

// Codes the n bytes at `in` into `out`, which must hold n + 10 bytes.
// Returns the coded length, or n when the input holds no run to code (then
// `out` is left unspecified and the caller stores the bytes plain).
[[nodiscard]] std::size_t compressRecords(std::uint8_t* out, const std::uint8_t* in, std::size_t n);

// Expands `in` until out.size() bytes were produced. Returns false, with
// `out` partly written, when the coded form is damaged: a number that does
// not fit, a group that overruns `in` or `out`, a repeat with no byte before
// it, or input that ends early.
[[nodiscard]] bool expandRecords(std::span<std::uint8_t> out, std::span<const std::uint8_t> in);

}  // namespace quillet::storage
