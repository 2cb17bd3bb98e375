# Source layout (globbed, so new files in a module need no edit here):
#   src/platform/*.cpp, src/<feature>/*.cpp  -> quillett_core (no GTK/WebKit/curl/libsecret headers)
#   src/platform/gtk/*.cpp                   -> quillett_gtk (the real backend)
#   src/platform/fake/*.cpp                  -> quillett_fake (in-memory backend for tests)
#   src/net/curl/*.cpp                       -> quillett_curl (the HTTP client on libcurl)
#   src/main/main.cpp                        -> the quillett executable
set(FEATURE_MODULES main window_mode shell flush automation update ai tinify site_icon
  shared_library backup net)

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
target_include_directories(quillett_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quillett_core PUBLIC nlohmann_json::nlohmann_json Threads::Threads
  PkgConfig::BROTLI PkgConfig::IDN2 quillett_generated)

file(GLOB GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gtk/*.cpp)
add_library(quillett_gtk STATIC ${GTK_SOURCES})
target_link_libraries(quillett_gtk PUBLIC quillett_core PkgConfig::GTK PkgConfig::WEBKIT
  PkgConfig::GIO PkgConfig::SECRET)

file(GLOB FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/fake/*.cpp)
add_library(quillett_fake STATIC ${FAKE_SOURCES})
target_link_libraries(quillett_fake PUBLIC quillett_core)

file(GLOB CURL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/net/curl/*.cpp)
if(CURL_SOURCES)
  add_library(quillett_curl STATIC ${CURL_SOURCES})
  target_link_libraries(quillett_curl PUBLIC quillett_core PkgConfig::CURL)
endif()

add_executable(quillett ${CMAKE_SOURCE_DIR}/src/main/main.cpp)
target_link_libraries(quillett PRIVATE quillett_core quillett_gtk)
if(TARGET quillett_curl)
  target_link_libraries(quillett PRIVATE quillett_curl)
endif()
