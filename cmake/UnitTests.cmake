# vantrel_unit_tests(<runner> SOURCES <file>... LIBRARIES <target>...)
#
# Builds the unit tests of one folder, which live beside its code, into one
# runner and registers them with CTest. Under wine the runner is one test:
# listing its tests would need wine before its prefix is set up (the
# fixture `wine`, see tests/CMakeLists.txt).
function(vantrel_unit_tests runner)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${runner} ${arg_SOURCES})
  target_link_libraries(${runner} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  # The tool takes its library from LDRAWDIR: the tests run without it,
  # whatever the caller's environment holds.
  if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${runner} COMMAND ${runner})
    set_tests_properties(${runner} PROPERTIES FIXTURES_REQUIRED wine
                         ENVIRONMENT_MODIFICATION "LDRAWDIR=unset:")
  else()
    gtest_discover_tests(${runner} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT_MODIFICATION "LDRAWDIR=unset:")
  endif()
endfunction()
