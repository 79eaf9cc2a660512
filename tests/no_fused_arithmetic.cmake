# Checks that the compiled code of the tool holds no fused multiply-add or
# multiply-subtract instruction: the build keeps contraction off
# (-ffp-contract=off), and where the processor has these instructions (64-bit
# ARM) a file compiled without that flag would use them and round
# differently. REQUIRED names source files whose objects must be among
# those checked: the vector search, whose operators fuse most readily, can't
# drop out of the check unnoticed.
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<object|object|...>
#         [-DREQUIRED=<file name|...>] -P no_fused_arithmetic.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" required "${REQUIRED}")
foreach(source IN LISTS required)
  set(found_object FALSE)
  foreach(object IN LISTS objects)
    # CMake names an object after its source: search_neon.cc.o
    cmake_path(GET object FILENAME name)
    if(name STREQUAL "${source}.o" OR name STREQUAL "${source}.obj")
      set(found_object TRUE)
    endif()
  endforeach()
  if(NOT found_object)
    message(FATAL_ERROR "no object of ${source} among those given")
  endif()
endforeach()
set(fused "fmadd|fmsub|fnmadd|fnmsub|fmla|fmls")
set(checked 0)
foreach(object IN LISTS objects)
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  string(REGEX MATCHALL "[\t ](${fused})[\t ][^\n]*" found "${listing}")
  if(found)
    list(LENGTH found count)
    list(GET found 0 first)
    string(STRIP "${first}" first)
    message(FATAL_ERROR
      "${object}: ${count} fused instruction(s), the first: ${first}")
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no object files given")
endif()
message(STATUS "${checked} file(s) checked")
