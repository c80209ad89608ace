# Writes the application icon that the program carries (the raw-string
# pieces of APP_ICON_SVG in src/icon.hpp) as one SVG file, so that the
# icon theme and the window show the same picture.
#   cmake -DHEADER=<icon.hpp> -DOUTPUT=<file.svg> -P icon_svg.cmake
file(READ ${HEADER} text)
string(REGEX MATCHALL "R\"\\(([^)]|\\)[^\"])*\\)\"" pieces "${text}")
if(NOT pieces)
  message(FATAL_ERROR "no icon SVG found in ${HEADER}")
endif()
set(svg "")
foreach(piece IN LISTS pieces)
  string(REGEX REPLACE "^R\"\\((.*)\\)\"$" "\\1" piece "${piece}")
  string(APPEND svg "${piece}")
endforeach()
if(NOT svg MATCHES "^<svg .*</svg>$")
  message(FATAL_ERROR "the icon in ${HEADER} is not one SVG document")
endif()
file(WRITE ${OUTPUT}.tmp "${svg}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
