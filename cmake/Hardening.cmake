# The distribution's hardening flags, as dpkg-buildflags gives them on Debian 12: fortified
# library calls, stack protection, format checks, a read-only relocation table bound at start,
# and position-independent executables. Left out of the sanitizer and fuzzer builds, whose
# run-time libraries do checks of their own.
option(QRB_HARDENING "Build with the distribution's hardening flags" ON)
if(QRB_HARDENING AND NOT QRB_SANITIZE AND NOT QRB_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Fortification needs the optimiser: builds without it go without.
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
