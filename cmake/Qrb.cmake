# Helpers shared by the subsystem folders. Sources are found by glob so that a new
# file needs no edit here: logic in the folder itself, widget code in its ui/ folder.

set(QRB_ALL_LIBS "" CACHE INTERNAL "")

# qrb_library(<target> <source-dir> [DEPS ...])
# A static library from <source-dir>/*.cpp, or an interface library while it has none.
function(qrb_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set(QRB_ALL_LIBS ${QRB_ALL_LIBS} ${target} CACHE INTERNAL "")
endfunction()

# Every test executable finds the host simulator and the build tree through these.
function(qrb_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    QRB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QRB_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QRB_HOSTSIM_PATH="$<TARGET_FILE:qrb-hostsim>")
endfunction()
