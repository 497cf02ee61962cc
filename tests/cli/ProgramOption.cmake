# Runs PROGRAM with ARGUMENT and no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
# unset), then checks its exit status (STATUS: a number, or "nonzero") and that OUTPUT (a
# regular expression) matches standard output, or standard error for a nonzero status.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND ${PROGRAM} ${ARGUMENT} RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(STATUS STREQUAL "nonzero")
  if(status EQUAL 0 OR NOT status MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${PROGRAM} ${ARGUMENT}: status ${status}, expected a nonzero exit\n${out}${err}")
  endif()
elseif(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT}: status ${status}, expected ${STATUS}\n${out}${err}")
endif()
# Help and version go to standard output, a refusal to standard error.
if(STATUS STREQUAL "0")
  set(text "${out}")
else()
  set(text "${err}")
endif()
if(NOT text MATCHES "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGUMENT}: output does not match ${OUTPUT}:\n${out}\nstderr:\n${err}")
endif()
