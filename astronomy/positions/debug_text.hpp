// Debug forms of plain values inside the engine's English messages: a float
// in the shortest form that reads back to the same double, always with a
// fraction or an exponent (70.0, 66.5607..., 1e-7), and quoted texts (the platform's
// one quoting rule).
#pragma once

#include <string>
#include <string_view>

#include "platform/json/messages.hpp"

namespace tellavor::astronomy {

// Appends the debug form of `v`: plain digits with ".0" on whole values for
// magnitudes from 1e-4 below 1e16, otherwise exponent form (1e-7, 2.5e16);
// NaN, inf and -inf for the non-finite values.
void append_debug_f64(std::string& out, double v);

// Appends `v` in its plain display form: the shortest decimal that reads back
// to the same double, without a fraction when whole (2451545, 2451545.25).
void append_display_f64(std::string& out, double v);

// Texts are quoted as in every debug text of the program (\" \\ \n \r \t, NUL as \0,
// other control characters as \u{hex}).
using platform::json::append_debug_quoted;

}  // namespace tellavor::astronomy
