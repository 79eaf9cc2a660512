# Runs the demo's command on copies of examples/surface.ldr and
# examples/lines.ldr and checks that the picture it writes is
# examples/picture.svg, the one the README shows, byte for byte (line ends
# aside: a Windows executable writes CR LF), and an SVG document.
#
#   cmake -DVANTREL=<executable> [-DEMULATOR=<launcher;args>]
#         -DEXAMPLES_DIR=<examples folder> -DWORK_DIR=<scratch folder>
#         -DARGS=<the demo's arguments> -DPYTHON=<python3>
#         -P demo_picture.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY "${EXAMPLES_DIR}/surface.ldr" "${EXAMPLES_DIR}/lines.ldr"
     DESTINATION "${WORK_DIR}")
# Standard input is an empty file, not a terminal: an error ends the run at
# once, without the pause.
file(WRITE "${WORK_DIR}.stdin" "")
execute_process(
  COMMAND ${EMULATOR} "${VANTREL}" ${ARGS}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${WORK_DIR}.stdin"
  OUTPUT_QUIET
  RESULT_VARIABLE code
  TIMEOUT 120)
if(NOT code STREQUAL "0")
  message(FATAL_ERROR "the demo's run ended with ${code}")
endif()

file(READ "${WORK_DIR}/picture.svg" written)
file(READ "${EXAMPLES_DIR}/picture.svg" committed)
string(REPLACE "\r\n" "\n" written "${written}")
if(NOT written STREQUAL committed)
  message(FATAL_ERROR
    "the demo's picture ${WORK_DIR}/picture.svg differs from "
    "${EXAMPLES_DIR}/picture.svg: if the change is meant, run the demo "
    "(cmake --workflow --preset demo) and copy its picture there")
endif()

execute_process(
  COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/check_svg.py"
          "${EXAMPLES_DIR}/picture.svg"
  RESULT_VARIABLE check_code
  OUTPUT_VARIABLE check_output
  ERROR_VARIABLE check_output)
if(NOT check_code STREQUAL "0")
  message(FATAL_ERROR "${check_output}")
endif()
