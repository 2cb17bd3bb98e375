# The page is built with Vite into page-dist/, then turned into generated C++
# (the compressed asset table and the configuration) by the Node scripts in tools/.
set(PAGE_DIST ${CMAKE_SOURCE_DIR}/page-dist)
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})

file(GLOB_RECURSE PAGE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/page/*.ts ${CMAKE_SOURCE_DIR}/page/*.tsx
  ${CMAKE_SOURCE_DIR}/page/*.css ${CMAKE_SOURCE_DIR}/page/*.html)
list(FILTER PAGE_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")

if(QUILLETT_PAGE)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/page-dist.stamp
    COMMAND ${CMAKE_COMMAND} -E env bash ${CMAKE_SOURCE_DIR}/scripts/build-page
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-dist.stamp
    DEPENDS ${PAGE_SOURCES} ${CMAKE_SOURCE_DIR}/package.json ${CMAKE_SOURCE_DIR}/vite.config.ts
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building the page"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/page-dist.stamp
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/page-dist.stamp)
endif()

file(GLOB_RECURSE TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.mjs)
list(FILTER TOOL_SOURCES EXCLUDE REGEX "\\.test\\.mjs$")
file(GLOB_RECURSE CONFIG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/*)

set(GENERATED_SOURCES ${GENERATED_DIR}/assets.cpp ${GENERATED_DIR}/config_data.cpp)
add_custom_command(
  OUTPUT ${GENERATED_SOURCES}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/generate.mjs
    --page ${PAGE_DIST} --config ${CMAKE_SOURCE_DIR}/config --out ${GENERATED_DIR}
  DEPENDS ${CMAKE_BINARY_DIR}/page-dist.stamp ${TOOL_SOURCES} ${CONFIG_SOURCES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Generating the embedded assets and configuration"
  VERBATIM)

# The bridge script is kept as a plain .js file and embedded as a text constant.
add_custom_command(
  OUTPUT ${GENERATED_DIR}/bridge_script.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/main/bridge.js
    -DOUTPUT=${GENERATED_DIR}/bridge_script.cpp -DSYMBOL=quillett::main::kBridgeScript
    -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/main/bridge.js ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding the bridge script"
  VERBATIM)
list(APPEND GENERATED_SOURCES ${GENERATED_DIR}/bridge_script.cpp)
