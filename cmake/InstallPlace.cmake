# SPDX-License-Identifier: Zlib
# Where the executable lands, decided when installing, not when configuring,
# so that `cmake --install --prefix DIR` and CPack's staging get it right
# too: under /usr (a distribution's package) in games/, as Debian asks of
# games; under any other prefix (/usr/local, ~/.local, /opt/tarvik) in bin/,
# which is on the PATH there, so the menu entry's Exec=tarvik starts it.
# Both folders are one level under the prefix, so the resources are found
# at the same relative place (../share/tarvik/res) from either.
#
# tarvik_install_executable(target)
function(tarvik_install_executable target)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(tarvik_bindir games)
    else()
      set(tarvik_bindir bin)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${tarvik_bindir}\" TYPE EXECUTABLE
         FILES \"$<TARGET_FILE:${target}>\")
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${tarvik_bindir}/$<TARGET_FILE_NAME:${target}>\")
    endif()")
endfunction()

# tarvik_install_debug_symbols(target component): the target's debug
# information, as Debian's -dbgsym packages hold it, in
# lib/debug/.build-id/xx/rest.debug (xx: the first two hex digits of the
# build id), where gdb looks for a stripped executable's symbols. Only in
# `component`, never in a plain install.
function(tarvik_install_debug_symbols target component)
  find_program(TARVIK_OBJCOPY NAMES objcopy)
  find_program(TARVIK_READELF NAMES readelf)
  if(EMSCRIPTEN OR NOT TARVIK_OBJCOPY OR NOT TARVIK_READELF)
    return()  # no ELF executable, or no binutils to take its symbols apart
  endif()
  install(CODE "
    execute_process(COMMAND \"${TARVIK_READELF}\" -n \"$<TARGET_FILE:${target}>\" OUTPUT_VARIABLE notes
                    COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES \"Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)\")
      message(FATAL_ERROR \"$<TARGET_FILE_NAME:${target}> has no build id\")
    endif()
    set(debug_file \"${CMAKE_CURRENT_BINARY_DIR}/debug-symbols/\${CMAKE_MATCH_2}.debug\")
    file(MAKE_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}/debug-symbols\")
    execute_process(COMMAND \"${TARVIK_OBJCOPY}\" --only-keep-debug --compress-debug-sections
                            \"$<TARGET_FILE:${target}>\" \"\${debug_file}\" COMMAND_ERROR_IS_FATAL ANY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${CMAKE_MATCH_1}\" TYPE FILE
         FILES \"\${debug_file}\")" COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
