# tests/fuzz/<name>_fuzz.cpp -> fuzz/<name> (a libFuzzer target on the core library);
# its seed corpus is tests/fuzz/corpus/<name>/. Build all with the target fuzz_targets.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUILLETT_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()

add_custom_target(fuzz_targets)
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source ${FUZZ_SOURCES})
  get_filename_component(file_name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${file_name})
  add_executable(fuzz_${name} ${source})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  # The fake backend drives commands; the curl library only lends its URL parser.
  target_link_libraries(fuzz_${name} PRIVATE quillett_core quillett_fake)
  if(TARGET quillett_curl)
    target_link_libraries(fuzz_${name} PRIVATE quillett_curl)
  endif()
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz EXCLUDE_FROM_ALL ON)
  add_dependencies(fuzz_targets fuzz_${name})
endforeach()
