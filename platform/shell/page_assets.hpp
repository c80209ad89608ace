// The page's built files, compressed at build time and compiled into the
// program (the generated table comes from gen/embed_assets.cpp).
#pragma once

#include <span>

#include "platform/shell/core/context.hpp"

namespace tellavor::platform::shell {

std::span<const Asset> page_assets();

}  // namespace tellavor::platform::shell
