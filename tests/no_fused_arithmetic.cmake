# Checks that the compiled code of the tool holds no fused multiply-add or
# multiply-subtract instruction: the build keeps contraction off
# (-ffp-contract=off), and where the processor has these instructions (64-bit
# ARM) a file compiled without that flag would use them and round
# differently.
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<object|object|...> -P no_fused_arithmetic.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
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
