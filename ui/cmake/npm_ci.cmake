# Installs the page's Node.js packages with `npm ci`, unless ui/node_modules
# already holds exactly the packages of the current lock file: several build
# folders share one node_modules, and a needless npm ci would pull it away
# from under a build or test running in another folder.
# Usage: cmake -DNPM=<npm> -DPAGE_DIR=<ui> -DSTAMP=<file> -P npm_ci.cmake
set(lock ${PAGE_DIR}/package-lock.json)
set(installed ${PAGE_DIR}/node_modules/.tellavor-installed-lock.json)

file(SHA256 ${lock} want)
set(have "")
if(EXISTS ${installed})
  file(SHA256 ${installed} have)
endif()

if(NOT have STREQUAL want)
  execute_process(
    COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${PAGE_DIR}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${PAGE_DIR}")
  endif()
  file(COPY_FILE ${lock} ${installed})
endif()
file(TOUCH ${STAMP})
