# Shared build rules.
#
# A library folder is globbed: every .cpp is part of the library except
#   *_test.cpp           -> the folder's test executable (<name>_tests)
#   *_bench.cpp          -> the one benchmark executable tellavor_bench
#   testing/*.cpp        -> <name>_testing, linked by the tests and benchmarks
#   main.cpp at the top  -> never (programs are declared by hand)
#   gen/ folders         -> never (build-time generators, declared by hand)
# Generated sources and extra rules live in the folder's own CMakeLists.txt.

function(tellavor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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

  if(NOT lib_src)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_empty.cpp)
    file(WRITE ${placeholder} "// no sources yet\n")
    set(lib_src ${placeholder})
  endif()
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
    set_property(GLOBAL APPEND PROPERTY TELLAVOR_BENCH_SOURCES ${bench_src})
    set_property(GLOBAL APPEND PROPERTY TELLAVOR_BENCH_LIBS ${ARG_NAME} ${support})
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
  set_property(GLOBAL APPEND PROPERTY TELLAVOR_BENCH_LIBS ${ARGN})
endfunction()

function(tellavor_finish_bench)
  if(NOT TELLAVOR_BENCH)
    return()
  endif()
  get_property(src GLOBAL PROPERTY TELLAVOR_BENCH_SOURCES)
  get_property(libs GLOBAL PROPERTY TELLAVOR_BENCH_LIBS)
  if(NOT src)
    set(src ${PROJECT_SOURCE_DIR}/cmake/empty_bench.cpp)
  endif()
  add_executable(tellavor_bench ${src})
  target_link_libraries(tellavor_bench PRIVATE ${libs} benchmark::benchmark benchmark::benchmark_main)
  tellavor_test_definitions(tellavor_bench)
  tellavor_warnings(tellavor_bench)
endfunction()
