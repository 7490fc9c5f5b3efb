# SPDX-License-Identifier: Zlib
# Doxygen reads spritelib.h's plain comments as its documentation: a comment
# line before a declaration documents it, a comment after one on its line
# documents that member. The file banner and section rules stay plain.
1,/^#pragma once/b
/^\/\/ -----/d
s|^\( *\)// |\1/// |
s|^\( *\)//$|\1///|
s|\([;,{]\) *// |\1 ///< |
