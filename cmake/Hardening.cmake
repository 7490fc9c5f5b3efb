# SPDX-License-Identifier: Zlib
# Hardening: the release build (RelWithDebInfo and Release, what `make run`
# and `make package` build) takes Debian's hardening flags from
# dpkg-buildflags with every feature on: the strong stack protector,
# _FORTIFY_SOURCE, format checks, full RELRO with BIND_NOW, and PIE (GCC's
# default on Debian). `hardening-check` verifies the packaged executable
# (tests/e2e_package.sh).
#
# Only the hardening flags are taken: the build type keeps its own -O and -g,
# and cmake/Reproducible.cmake its own prefix maps. None of the flags
# changes floating-point code generation (-ffp-contract=off stays), so a
# scripted game's trace is the same hardened or not (tools/repro-check.sh
# compares one). The sanitizer and debug builds go without: FORTIFY needs
# optimisation and fights AddressSanitizer's own checks; and the browser
# build (emscripten), whose WebAssembly has neither stack nor ELF to harden.
option(TARVIK_HARDEN "Build release types with dpkg-buildflags' hardening flags" ON)

set(TARVIK_HARDENED OFF)
if(TARVIK_HARDEN AND NOT TARVIK_SANITIZE AND NOT EMSCRIPTEN AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  find_program(TARVIK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT TARVIK_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the hardened build; "
                        "tools/install-deps.sh installs it, -DTARVIK_HARDEN=OFF goes without")
  endif()
  # name -> the flags of that kind, without what the build sets itself.
  function(tarvik_buildflags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${TARVIK_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?|f(file|debug|macro)-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  tarvik_buildflags(CPPFLAGS cppflags)
  # Debian's CFLAGS and CXXFLAGS are the same list; the C++ one serves both.
  tarvik_buildflags(CXXFLAGS cxxflags)
  tarvik_buildflags(LDFLAGS ldflags)
  add_compile_options(${cppflags} ${cxxflags})
  add_link_options(${ldflags})
  # PIE for every executable, whatever the compiler's default.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  set(TARVIK_HARDENED ON)
  string(JOIN " " summary ${cppflags} ${cxxflags} ${ldflags})
  message(STATUS "Hardened build: ${summary}")
endif()
