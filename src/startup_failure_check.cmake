# Runs the program where no display can be opened and checks the start-up
# failure: exit code 101 and the fixed message on standard error.
#   cmake -DPROGRAM=<tellavor> -P startup_failure_check.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 30)
if(NOT code EQUAL 101)
  message(FATAL_ERROR "exit code ${code}, expected 101; stderr: ${err}")
endif()
if(NOT err MATCHES "^не удалось запустить Tellavor: ")
  message(FATAL_ERROR "unexpected standard error: ${err}")
endif()
message(STATUS "start-up failure reported: ${err}")
