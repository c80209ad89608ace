# Shared build rules.
#
# A library folder is globbed: every .cpp is part of the library except
#   *_test.cpp           -> the folder's test executable (<name>_tests)
#   *_bench.cpp          -> the one benchmark executable tellavor_bench
#   testing/*.cpp        -> <name>_testing, linked by the tests and benchmarks
#   main.cpp at the top  -> never (programs are declared by hand)
#   gen/ folders         -> never (build-time generators, declared by hand)
# Generated sources and extra rules live in the folder's own CMakeLists.txt.

# Warnings are errors only where asked (the test command asks): g++ releases
# differ in the warnings they raise at each optimisation level.
function(tellavor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TELLAVOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tellavor_library(NAME <target> [DEPS <libs>...] [EXCLUDE <regex>])
function(tellavor_library)
  cmake_parse_arguments(ARG "" "NAME;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE all_cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_src)
  set(test_src)
  set(bench_src)
  set(testing_src)
  foreach(f IN LISTS all_cpp)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    if(ARG_EXCLUDE AND rel MATCHES "${ARG_EXCLUDE}")
      continue()
    elseif(rel MATCHES "(^|/)gen/")
      continue()
    elseif(rel MATCHES "_test\\.cpp$")
      list(APPEND test_src ${f})
    elseif(rel MATCHES "_bench\\.cpp$")
      list(APPEND bench_src ${f})
    elseif(rel MATCHES "(^|/)testing/")
      list(APPEND testing_src ${f})
    elseif(rel STREQUAL "main.cpp")
      continue()
    else()
      list(APPEND lib_src ${f})
    endif()
  endforeach()

  add_library(${ARG_NAME} STATIC ${lib_src})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  tellavor_warnings(${ARG_NAME})

  set(support)
  if(testing_src)
    add_library(${ARG_NAME}_testing STATIC ${testing_src})
    target_link_libraries(${ARG_NAME}_testing PUBLIC ${ARG_NAME})
    tellavor_test_definitions(${ARG_NAME}_testing)
    tellavor_warnings(${ARG_NAME}_testing)
    set(support ${ARG_NAME}_testing)
  endif()

  if(TELLAVOR_TESTS AND test_src)
    add_executable(${ARG_NAME}_tests ${test_src})
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} ${support} GTest::gtest GTest::gmock GTest::gtest_main)
    tellavor_test_definitions(${ARG_NAME}_tests)
    tellavor_warnings(${ARG_NAME}_tests)
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR} PROPERTIES TIMEOUT 600)
  endif()

  if(TELLAVOR_BENCH AND bench_src)
    target_sources(tellavor_bench PRIVATE ${bench_src})
    target_link_libraries(tellavor_bench PRIVATE ${ARG_NAME} ${support})
  endif()
endfunction()

# Paths the tests use to find their fixtures and the build's outputs.
function(tellavor_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    TELLAVOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TELLAVOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# Extra libraries the benchmarks need (for example a folder's generated tables).
function(tellavor_bench_libraries)
  if(TELLAVOR_BENCH)
    target_link_libraries(tellavor_bench PRIVATE ${ARGN})
  endif()
endfunction()

# End-to-end tests need Node.js, xvfb-run and WebKitWebDriver (and the
# program); without any of them they are not registered.
macro(tellavor_find_e2e_tools)
  set(TELLAVOR_E2E OFF)
  if(TELLAVOR_SHELL)
    find_program(TELLAVOR_NODE node)
    find_program(TELLAVOR_XVFB_RUN xvfb-run)
    find_program(TELLAVOR_WEBDRIVER WebKitWebDriver)
    if(TELLAVOR_NODE AND TELLAVOR_XVFB_RUN AND TELLAVOR_WEBDRIVER)
      set(TELLAVOR_E2E ON)
    else()
      message(STATUS "e2e tests off: node, xvfb-run or WebKitWebDriver not found")
    endif()
  endif()
endmacro()

# tellavor_e2e_suite(<name> <script.test.mjs> [PROGRAM <path>] [ENV <VAR=value>...])
# Registers the test e2e_<name>: the Node test script drives the program (by
# default the built one) with WebKitWebDriver under its own Xvfb display. The
# web view keeps its data under <build>/e2e-home/<name>; screenshots go to
# <build>/e2e-artifacts.
function(tellavor_e2e_suite name script)
  if(NOT TELLAVOR_E2E)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PROGRAM" "ENV" ${ARGN})
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM $<TARGET_FILE:tellavor>)
  endif()
  set(home ${PROJECT_BINARY_DIR}/e2e-home/${name})
  add_test(NAME e2e_${name}
    COMMAND ${CMAKE_COMMAND} -E env
      TELLAVOR_BINARY=${ARG_PROGRAM}
      TELLAVOR_ARTIFACT_DIR=${PROJECT_BINARY_DIR}/e2e-artifacts
      XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache ${ARG_ENV}
      ${TELLAVOR_XVFB_RUN} -a -s "-screen 0 1400x1000x24"
      ${TELLAVOR_NODE} --test ${script}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/ui/e2e)
  set_tests_properties(e2e_${name} PROPERTIES LABELS e2e TIMEOUT 120 RESOURCE_LOCK tellavor_display)
endfunction()
