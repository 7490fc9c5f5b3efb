# SPDX-License-Identifier: Zlib
# Reproducible builds: one commit built in two folders gives the same
# executable, byte for byte, so anyone can check a shipped binary against
# the source. The compiler writes folder names into debug information and
# into __FILE__ (the assertion messages); both folders are mapped to fixed
# names. The build folder is usually inside the source folder, so its map
# comes last, which GCC tries first.
#
# Nothing else varies: no __DATE__ or __TIME__ in the code, the linker's
# build id is a hash of the contents, ar writes no time stamps (Debian's
# binutils default to deterministic archives), and the compressed documents
# are made with gzip -n (cmake/Packaging.cmake). `make repro-check` builds
# twice and compares.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
