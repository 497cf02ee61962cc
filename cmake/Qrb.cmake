# Helpers shared by the subsystem folders. Sources are found by glob so that a new
# file needs no edit here: logic in the folder itself, widget code in its ui/ folder.

set(QRB_ALL_LIBS "" CACHE INTERNAL "")

# The headers most library files read, compiled once for each kind of library and reused
# by every library of that kind. A compiled header serves only files built with every Qt
# module definition it was built with, so each kind's is built by a small target of its own
# with the fewest: Qt Core for the logic, Qt Widgets for the windows (a ui/ folder, or a
# library marked WIDGETS). Logic libraries get no widget header.
set(QRB_LOGIC_PCH_HEADERS <QString> <QByteArray> <QObject> <QList> <QStringList> <QFile>
  <QFileInfo> <QDir> <QTimer> <algorithm> <array> <functional> <memory> <optional> <string>
  <vector>)
set(QRB_LOGIC_PCH_QT Qt6::Core)
set(QRB_WIDGET_PCH_HEADERS ${QRB_LOGIC_PCH_HEADERS} <QApplication> <QWidget> <QDialog>
  <QPushButton> <QLineEdit> <QComboBox> <QLabel> <QPainter> <QKeyEvent> <QPointer>)
set(QRB_WIDGET_PCH_QT Qt6::Widgets)

# qrb_compile_headers(<target> <header>...): <target> compiles the headers for others.
function(qrb_compile_headers target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  # Without a time stamp, clang's compiled header comes out the same in every build, so
  # ccache still finds the files that read it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

function(qrb_precompile_headers target kind)
  string(TOLOWER "qrb_pch_${kind}" host)
  if(NOT TARGET ${host})
    set(source ${PROJECT_BINARY_DIR}/generated/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the ${kind} libraries' shared headers.\n")
    add_library(${host} OBJECT ${source})
    target_link_libraries(${host} PRIVATE ${QRB_${kind}_PCH_QT})
    qrb_compile_headers(${host} ${QRB_${kind}_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# qrb_library(<target> <source-dir> [WIDGETS | NO_QT] [DEPS ...] [EXCLUDE ...])
# A static library from <source-dir>/*.cpp, or an interface library while it has none.
# NO_QT: a library of plain C++ (the receivers' program links nothing else), so no Qt
# header is compiled in and moc does not run.
function(qrb_library target dir)
  cmake_parse_arguments(ARG "WIDGETS;NO_QT" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_NO_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    elseif(ARG_WIDGETS OR dir MATCHES "/ui$")
      qrb_precompile_headers(${target} WIDGET)
    else()
      qrb_precompile_headers(${target} LOGIC)
    endif()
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
