# Fault cases that a case folder can't express (closed and broken standard
# streams, permissions, links, inputs generated at test time): one CTest test
# per case_ function of fault_cases.sh. They need a POSIX shell and its tools,
# so they run on a Linux host; a launcher in CMAKE_CROSSCOMPILING_EMULATOR
# (qemu, wine) is put in front of the executable. For the Windows executable
# only the cases marked "# wine" or "# wine only" are registered: the others
# test what only Linux has (signals, permission bits, /dev/stdout). Those
# marked "# wine only" test what only Windows has. Those marked "# native"
# run only without a launcher or sanitizers: they trace the executable's
# system calls, which an emulator's or a sanitizer's own calls would mix
# with.

set(vantrel_fault_script "${CMAKE_CURRENT_LIST_DIR}/fault_cases.sh")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${vantrel_fault_script}")
if(WIN32)
  set(vantrel_fault_case_regex "^case_([a-z0-9_]+)\\(\\) {  # wine( only)?$")
  # Another program holding a file open.
  add_executable(hold_open ${CMAKE_CURRENT_LIST_DIR}/hold_open.cc)
  target_link_libraries(hold_open PRIVATE vantrel_flags)
  target_link_options(hold_open PRIVATE -municode)
elseif(CMAKE_CROSSCOMPILING_EMULATOR OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(vantrel_fault_case_regex "^case_([a-z0-9_]+)\\(\\) {(  # wine)?$")
else()
  set(vantrel_fault_case_regex "^case_([a-z0-9_]+)\\(\\) {(  # wine|  # native)?$")
endif()
file(STRINGS "${vantrel_fault_script}" vantrel_fault_lines
     REGEX "${vantrel_fault_case_regex}")
foreach(line IN LISTS vantrel_fault_lines)
  string(REGEX REPLACE "${vantrel_fault_case_regex}" "\\1" case "${line}")
  add_test(NAME fault.${case}
    COMMAND bash "${vantrel_fault_script}"
      "${CMAKE_CURRENT_LIST_DIR}/cases"
      "${CMAKE_CURRENT_BINARY_DIR}/faults/${case}" "${case}"
      ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:vantrel>")
  # 77: the case can't be made here (the reason is in its output).
  set_tests_properties(fault.${case} PROPERTIES
    TIMEOUT 300 LABELS fault SKIP_RETURN_CODE 77)
  # The native cases run the tool some two hundred times, each under
  # strace: on a busy machine that takes minutes.
  if(line MATCHES "# native$")
    set_tests_properties(fault.${case} PROPERTIES TIMEOUT 1200)
  endif()
  if(WIN32)
    set_tests_properties(fault.${case} PROPERTIES
      ENVIRONMENT "VANTREL_HOLD_OPEN=$<TARGET_FILE:hold_open>")
  endif()
endforeach()
