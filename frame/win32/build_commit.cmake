# Writes the header that tells the DLL's version resource which commit it was built from:
#   cmake -DSOURCE_DIR=<tree> -DVERSION=<M.m.p> -DOUTPUT=<build_commit.h> -P build_commit.cmake
#
#   #define QARN_PRODUCT_VERSION "1.0.0+abcdef0"     the version, "+", the commit's short hash
#   #define QARN_BUILD_COMMIT_TIME 1797167613         the commit's time, seconds since 1970 (UTC)
#
# The hash is followed by ".dirty" when the tree holds changes that are not committed, files
# git does not ignore included (a new source file is picked up by the build). A tree that is
# not a git work tree of its own (a source archive) gives "+unknown" and the time
# SOURCE_DATE_EPOCH gives, else 0. The build runs this on every build; the header is rewritten
# only when its text changes, so that only a new commit or state rebuilds the resource.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT VERSION OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DVERSION=<M.m.p> -DOUTPUT=<file.h> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

set(commit unknown)
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(commit_time $ENV{SOURCE_DATE_EPOCH})
else()
  set(commit_time 0)
endif()

find_program(GIT git)
if(GIT)
  # Only the tree's own repository counts: a source archive unpacked inside some other work tree
  # must not take that tree's commit.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%h%n%ct --abbrev=7
                    OUTPUT_VARIABLE head RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND head MATCHES "^([0-9a-f]+)\n([0-9]+)$")
      set(commit ${CMAKE_MATCH_1})
      set(commit_time ${CMAKE_MATCH_2})
      # No optional locks: a build never competes with the user's own git commands.
      execute_process(COMMAND ${GIT} --no-optional-locks -C ${SOURCE_DIR} status --porcelain
                      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
      if(failed OR NOT changes STREQUAL "")
        string(APPEND commit .dirty)
      endif()
    endif()
  endif()
endif()

set(text "// Written by the build (frame/win32/build_commit.cmake): the commit this DLL comes from.
#define QARN_PRODUCT_VERSION \"${VERSION}+${commit}\"
#define QARN_BUILD_COMMIT_TIME ${commit_time}
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
