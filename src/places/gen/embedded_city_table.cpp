// Embeds the city table with the assembler's .incbin, so that the 6 MB text
// costs no compile time; TELLAVOR_CITY_TABLE_PATH is set by the build.
#include "src/places/embedded_city_table.hpp"

#include <cstddef>

#ifndef TELLAVOR_CITY_TABLE_PATH
#error "TELLAVOR_CITY_TABLE_PATH must name data/cities/cities.tsv"
#endif

__asm__(".section .rodata.tellavor_city_table,\"a\",@progbits\n"
        ".balign 16\n"
        ".globl tellavor_city_table_begin\n"
        ".hidden tellavor_city_table_begin\n"
        "tellavor_city_table_begin:\n"
        ".incbin \"" TELLAVOR_CITY_TABLE_PATH "\"\n"
        ".globl tellavor_city_table_end\n"
        ".hidden tellavor_city_table_end\n"
        "tellavor_city_table_end:\n"
        ".previous\n");

extern "C" const char tellavor_city_table_begin[];
extern "C" const char tellavor_city_table_end[];

namespace tellavor::app {

std::string_view embedded_city_table() {
  return {tellavor_city_table_begin,
          static_cast<std::size_t>(tellavor_city_table_end - tellavor_city_table_begin)};
}

}  // namespace tellavor::app
