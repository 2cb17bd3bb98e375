# tests/shell/*_test.cpp       -> quillett_shell_tests (fake backend, no display)
# tests/shell/gtk/*_test.cpp   -> quillett_gtk_tests (real GTK/WebKitGTK, run under Xvfb)
# tests/shell/net/*_test.cpp   -> quillett_net_tests (HTTP servers on 127.0.0.1)
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB UNIT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shell/*_test.cpp)
if(UNIT_TESTS)
  add_executable(quillett_shell_tests ${UNIT_TESTS})
  target_link_libraries(quillett_shell_tests PRIVATE quillett_fake GTest::gtest_main GTest::gmock)
  target_compile_definitions(quillett_shell_tests PRIVATE
    QUILLETT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUILLETT_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(quillett_shell_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
endif()

file(GLOB GTK_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shell/gtk/*_test.cpp)
if(GTK_TESTS)
  add_executable(quillett_gtk_tests ${GTK_TESTS})
  target_link_libraries(quillett_gtk_tests PRIVATE quillett_gtk quillett_fake GTest::gtest_main
    GTest::gmock)
  target_compile_definitions(quillett_gtk_tests PRIVATE
    QUILLETT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUILLETT_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_compile_definitions(quillett_gtk_tests PRIVATE QUILLETT_LAUNCHER="$<TARGET_FILE:quillett>")
  target_include_directories(quillett_gtk_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  add_dependencies(quillett_gtk_tests quillett)
  # One process under one private X server and session bus for the whole suite.
  add_test(NAME gtk_backend
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:quillett_gtk_tests>)
  set_tests_properties(gtk_backend PROPERTIES LABELS gtk TIMEOUT 600)
endif()

file(GLOB NET_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/shell/net/*_test.cpp)
if(NET_TESTS AND TARGET quillett_curl)
  add_executable(quillett_net_tests ${NET_TESTS})
  target_link_libraries(quillett_net_tests PRIVATE quillett_fake quillett_curl GTest::gtest_main)
  target_compile_definitions(quillett_net_tests PRIVATE QUILLETT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(quillett_net_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS net)
endif()

# Test programs on the real backend, started by the whole-application tests
# and the benchmarks (never installed, never part of the shipped binary).
file(GLOB TEST_PROGRAMS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/programs/*.cpp)
foreach(program ${TEST_PROGRAMS})
  get_filename_component(name ${program} NAME_WE)
  add_executable(quillett_${name} ${program})
  target_link_libraries(quillett_${name} PRIVATE quillett_gtk)
  target_include_directories(quillett_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shell)
  if(TARGET quillett_curl)
    target_link_libraries(quillett_${name} PRIVATE quillett_core quillett_curl)
  endif()
endforeach()

# The launcher must stay free of the toolkit: a second launch pays for none of it.
add_test(NAME launcher_links_no_toolkit
  COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:quillett>
    -P ${CMAKE_SOURCE_DIR}/tests/shell/launcher_links.cmake)
# Not "unit": the sanitizer build makes only the unit test binary.
set_tests_properties(launcher_links_no_toolkit PROPERTIES LABELS link)
