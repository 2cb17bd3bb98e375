# Source layout (globbed, so new files in a module need no edit here):
#   src/platform/*.cpp, src/<feature>/*.cpp  -> quillett_core (no GTK/WebKit/curl/libsecret headers)
#   src/platform/gtk/*.cpp                   -> quillett_gtk (the real backend)
#   src/platform/fake/*.cpp                  -> quillett_fake (in-memory backend for tests)
#   src/net/curl/*.cpp                       -> quillett_curl (the HTTP client on libcurl)
#   src/main/main.cpp                        -> the full application (libexec/quillett/quillett)
#   src/launcher/launcher_main.cpp           -> the quillett command (bin/quillett, no toolkit)
set(FEATURE_MODULES main window_mode shell flush automation update ai tinify site_icon
  shared_library backup mirror net)

set(CORE_SOURCES)
file(GLOB PLATFORM_CORE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
list(APPEND CORE_SOURCES ${PLATFORM_CORE})
foreach(module ${FEATURE_MODULES})
  file(GLOB module_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${module}/*.cpp)
  list(APPEND CORE_SOURCES ${module_sources})
endforeach()
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/main/main.cpp)

add_library(quillett_generated STATIC ${GENERATED_SOURCES})
target_include_directories(quillett_generated PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quillett_generated PUBLIC nlohmann_json::nlohmann_json)

add_library(quillett_core STATIC ${CORE_SOURCES})
set(QUILLETT_COMPRESSION_HOST "api.tinify.com" CACHE STRING "Host of the picture compression service")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/tinify/compress_image.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUILLETT_COMPRESSION_HOST="${QUILLETT_COMPRESSION_HOST}")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/application_layout.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUILLETT_APPLICATION_FROM_LAUNCHER="${QUILLETT_APPLICATION_FROM_LAUNCHER}"
  QUILLETT_LAUNCHER_FROM_APPLICATION="${QUILLETT_LAUNCHER_FROM_APPLICATION}")
target_include_directories(quillett_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quillett_core PUBLIC nlohmann_json::nlohmann_json Threads::Threads
  PkgConfig::BROTLI PkgConfig::IDN2 quillett_generated)
# GLib only (checksums); GTK, WebKit, curl and libsecret stay out of the core.
target_link_libraries(quillett_core PUBLIC PkgConfig::GLIB)

file(GLOB GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gtk/*.cpp)
add_library(quillett_gtk STATIC ${GTK_SOURCES})
target_link_libraries(quillett_gtk PUBLIC quillett_core PkgConfig::GTK PkgConfig::X11 PkgConfig::WEBKIT
  PkgConfig::GIO PkgConfig::SECRET)

file(GLOB FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/fake/*.cpp)
add_library(quillett_fake STATIC ${FAKE_SOURCES})
target_link_libraries(quillett_fake PUBLIC quillett_core)

file(GLOB CURL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/net/curl/*.cpp)
if(CURL_SOURCES)
  add_library(quillett_curl STATIC ${CURL_SOURCES})
  target_link_libraries(quillett_curl PUBLIC quillett_core PkgConfig::CURL)
endif()

add_executable(quillett_app ${CMAKE_SOURCE_DIR}/src/main/main.cpp)
set_target_properties(quillett_app PROPERTIES OUTPUT_NAME quillett
  RUNTIME_OUTPUT_DIRECTORY ${QUILLETT_APPLICATION_BUILD_DIR})
target_link_libraries(quillett_app PRIVATE quillett_core quillett_gtk)
if(TARGET quillett_curl)
  target_link_libraries(quillett_app PRIVATE quillett_curl)
endif()

# A second launch hands over through this small program and ends; only a
# first launch loads the toolkit, by exec'ing the full application. It must
# link none of GTK, WebKit, libsecret or curl (a ctest reads its NEEDED list).
add_executable(quillett ${CMAKE_SOURCE_DIR}/src/launcher/launcher_main.cpp)
set_target_properties(quillett PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILLETT_LAUNCHER_BUILD_DIR})
target_link_libraries(quillett PRIVATE quillett_core)
target_link_options(quillett PRIVATE -Wl,--as-needed)
add_dependencies(quillett quillett_app)
file(RELATIVE_PATH launcher_in_build_tree ${CMAKE_BINARY_DIR} ${QUILLETT_LAUNCHER_BUILD_DIR}/quillett)
add_custom_command(TARGET quillett POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${launcher_in_build_tree} ${CMAKE_BINARY_DIR}/quillett
  VERBATIM)
