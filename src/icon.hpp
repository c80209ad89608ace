// The application icon as SVG: a chart wheel (outer ring, twelve house
// spokes, an inner ring) on a rounded square. Given to the window manager.
#pragma once

#include <string_view>

namespace tellavor::app {

inline constexpr std::string_view APP_ICON_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 64 64">)"
    R"(<rect x="2" y="2" width="60" height="60" rx="14" fill="#3b4fd8"/>)"
    R"(<g fill="none" stroke="#ffffff" stroke-linecap="round">)"
    R"(<circle cx="32" cy="32" r="22" stroke-width="3"/>)"
    R"(<circle cx="32" cy="32" r="11" stroke-width="2"/>)"
    R"(<path stroke-width="1.5" d="M32 10V21M32 43V54M10 32H21M43 32H54)"
    R"(M13 21L22.5 26.5M41.5 37.5L51 43M13 43L22.5 37.5M41.5 26.5L51 21)"
    R"(M21 13L26.5 22.5M37.5 41.5L43 51M21 51L26.5 41.5M37.5 22.5L43 13"/>)"
    R"(</g><circle cx="32" cy="32" r="3" fill="#ffffff"/></svg>)";

}  // namespace tellavor::app
