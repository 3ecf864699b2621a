# qarn_build_machine_program(NAME OUTPUT SOURCES ... [DEPENDS file ...]): builds a small program
# of this project for the build machine with its own C++ compiler (the cross build runs it: the
# post-link step, the writer of ZEFIRA's .def files), into OUTPUT, with the project's warnings,
# and a custom target NAME that every user depends on.
include_guard(GLOBAL)

find_program(QARN_BUILD_MACHINE_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)

function(qarn_build_machine_program name output)
  cmake_parse_arguments(PARSE_ARGV 2 program "" "" "SOURCES;DEPENDS")
  set(flags -std=c++17 -O2 -Wall -Wextra)
  if(QARN_WERROR)
    list(APPEND flags -Werror)
  endif()
  get_filename_component(program_name ${output} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${QARN_BUILD_MACHINE_CXX} ${flags} -I${CMAKE_SOURCE_DIR} -o ${output}
            ${program_SOURCES}
    DEPENDS ${program_SOURCES} ${program_DEPENDS}
    COMMENT "Building ${program_name} for the build machine"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${output})
endfunction()
