# Makes the bed in which the Wine tests run against the shipped plug-in DLL:
#   cmake -DWINE_DIR=<wine> -DSHIPPED_DIR=<folder> -DBED=<bed> -P make_shipped_bed.cmake
#
# BED holds a symbolic link to every program, DLL and folder of WINE_DIR, where the tests and
# their DLLs are, but for the plug-in: a copy of SHIPPED_DIR's qarn_zak_fakt_zbiorcza.dll and of
# the debug file beside it, qarn_zak_fakt_zbiorcza.dll.debug. SHIPPED_DIR is the build's shipped/
# or a release folder. Made afresh on every run (a CTest fixture), so that it holds what the
# build holds now.

cmake_minimum_required(VERSION 3.25)

if(NOT WINE_DIR OR NOT SHIPPED_DIR OR NOT BED)
  message(FATAL_ERROR "usage: cmake -DWINE_DIR=<wine> -DSHIPPED_DIR=<folder> -DBED=<bed> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(plugin qarn_zak_fakt_zbiorcza.dll)
set(shipped ${plugin} ${plugin}.debug)
foreach(file IN LISTS shipped)
  if(NOT EXISTS ${SHIPPED_DIR}/${file})
    message(FATAL_ERROR "no ${SHIPPED_DIR}/${file}: build the target qarn_plugin_shipped, or "
                        "name a release folder in QARN_SHIPPED_PLUGIN_DIR")
  endif()
endforeach()

file(REMOVE_RECURSE ${BED})
file(MAKE_DIRECTORY ${BED})
file(GLOB entries RELATIVE ${WINE_DIR} LIST_DIRECTORIES true ${WINE_DIR}/*)
foreach(entry IN LISTS entries)
  if(NOT entry IN_LIST shipped)
    file(CREATE_LINK ${WINE_DIR}/${entry} ${BED}/${entry} SYMBOLIC)
  endif()
endforeach()
foreach(file IN LISTS shipped)
  file(COPY_FILE ${SHIPPED_DIR}/${file} ${BED}/${file})
endforeach()

file(SHA256 ${BED}/${plugin} hash)
message(STATUS "${BED}: the Wine tests' programs and DLLs, with ${SHIPPED_DIR}/${plugin} "
               "(SHA-256 ${hash}) and its debug file")
