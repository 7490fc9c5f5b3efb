# SPDX-License-Identifier: Zlib
# Run by cpack twice (CPACK_PRE_BUILD_SCRIPTS, CPACK_POST_BUILD_SCRIPTS), so
# that the packages are the same bytes under any umask of whoever builds
# them: the modes in them are Debian's, not what the umask made of the
# folders and archives cpack creates.
# - Before packing, the staged tree: folders 0755; files 0755 when their
#   owner may run them, else 0644; links as they are.
# - After packing, each .deb's own members (debian-binary, control.tar.*,
#   data.tar.*), which cpack writes with the umask's modes: the archive is
#   written again in ar's deterministic mode (modes 0644, owner 0, time 0),
#   in the same order.
if(CPACK_PACKAGE_FILES)
  find_program(ar_program NAMES ar REQUIRED)
  foreach(deb ${CPACK_PACKAGE_FILES})
    if(NOT deb MATCHES "\\.deb$")
      continue()
    endif()
    set(work "${deb}.members")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND "${ar_program}" t "${deb}" OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND "${ar_program}" x "${deb}" WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${deb}")
    execute_process(COMMAND "${ar_program}" rcD "${deb}" ${members} WORKING_DIRECTORY "${work}"
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${work}")
    file(CHMOD "${deb}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endforeach()
  return()
endif()
if(NOT CPACK_TEMPORARY_DIRECTORY OR NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "PackagePermissions: no staging folder (CPACK_TEMPORARY_DIRECTORY)")
endif()
foreach(step "-type;d;-exec;chmod;0755" "-type;f;-perm;-u+x;-exec;chmod;0755" "-type;f;!;-perm;-u+x;-exec;chmod;0644")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" ${step} {} + COMMAND_ERROR_IS_FATAL ANY)
endforeach()
