// The city table as built into the program: data/cities/cities.tsv embedded
// byte for byte by the assembler (gen/embedded_city_table.cpp).
#pragma once

#include <string_view>

namespace tellavor::app {

std::string_view embedded_city_table();

}  // namespace tellavor::app
