// Translation between the desktop (ANSI, Windows-1252) character set and the
// OEM set (code page 437), one byte for one byte, for tables with the OEM
// attribute.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::tables {

uint8_t ansiToOem(uint8_t c);
uint8_t oemToAnsi(uint8_t c);
void ansiToOem(uint8_t* bytes, size_t n);
void oemToAnsi(uint8_t* bytes, size_t n);

}  // namespace quillet::tables
