# Makes the shipped DLL from the linked one:
#   cmake -DDLL=<linked.dll> -DOUTPUT=<shipped.dll> -DOBJCOPY=<objcopy>
#         -DBUILD_COMMIT_HEADER=<build_commit.h> -P ship_dll.cmake
#
# OUTPUT.debug gets the debug information and the COFF symbol table (objcopy --only-keep-debug);
# OUTPUT gets the rest, without either, and a debug link (section .gnu_debuglink: the debug
# file's name and CRC-32) by which gdb finds the debug file beside it, also under Wine through
# winedbg --gdb. (Wine 8's own winedbg reads neither the debug link of a PE module nor DWARF 5,
# not even from the DLL as linked; tools/symbolize reads both.) objcopy renews the header's
# checksum of both. It also writes a PE time stamp, the time
# SOURCE_DATE_EPOCH gives: set here to the commit's time, so that both files depend on the
# commit alone. Both are written with mode 0644 whatever the umask.

cmake_minimum_required(VERSION 3.25)

if(NOT DLL OR NOT OUTPUT OR NOT OBJCOPY OR NOT BUILD_COMMIT_HEADER)
  message(FATAL_ERROR "usage: cmake -DDLL=<linked.dll> -DOUTPUT=<shipped.dll> -DOBJCOPY=<objcopy> -DBUILD_COMMIT_HEADER=<build_commit.h> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

file(STRINGS ${BUILD_COMMIT_HEADER} time_line REGEX "^#define QARN_BUILD_COMMIT_TIME [0-9]+$")
if(NOT time_line MATCHES "([0-9]+)$")
  message(FATAL_ERROR "${BUILD_COMMIT_HEADER}: no QARN_BUILD_COMMIT_TIME")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${CMAKE_MATCH_1})

get_filename_component(directory ${OUTPUT} DIRECTORY)
get_filename_component(name ${OUTPUT} NAME)
# Made in a directory of its own and moved into place, so that a failed step leaves no
# half-made pair; the debug link takes the debug file's name as it will lie beside the DLL.
set(work ${directory}/.${name}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed)
  if(failed)
    string(REPLACE ";" " " command "${ARGV}")
    message(FATAL_ERROR "failed (${failed}): ${command}")
  endif()
endfunction()
run(${OBJCOPY} --only-keep-debug ${DLL} ${work}/${name}.debug)
run(${OBJCOPY} --strip-all --add-gnu-debuglink=${work}/${name}.debug ${DLL} ${work}/${name})

file(CHMOD ${work}/${name} ${work}/${name}.debug
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(RENAME ${work}/${name}.debug ${OUTPUT}.debug)
file(RENAME ${work}/${name} ${OUTPUT})
file(REMOVE_RECURSE ${work})
