# The distribution's hardening for every program we build: stack protector,
# fortified libc calls, full RELRO with BIND_NOW, and position-independent
# executables. The flags come from dpkg-buildflags where it exists (so the
# package matches what Debian builds), else the same set is written out here.
# The sanitizer and fuzz builds bring their own instrumentation and stay as they are.
option(QUILLETT_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT QUILLETT_HARDENING OR QUILLETT_SANITIZE OR QUILLETT_FUZZ)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

function(quillett_buildflags variable out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # Optimisation, debug information and path mapping stay the build type's business.
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|f.*prefix-map=.*|flto.*|ffat-lto-objects)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  quillett_buildflags(CXXFLAGS compile_flags)
  quillett_buildflags(CPPFLAGS preprocessor_flags)
  quillett_buildflags(LDFLAGS link_flags)
else()
  set(compile_flags -fstack-protector-strong -Wformat -Werror=format-security)
  set(preprocessor_flags -D_FORTIFY_SOURCE=2)
  set(link_flags -Wl,-z,relro -Wl,-z,now)
endif()

# _FORTIFY_SOURCE needs optimisation; unoptimised builds would only warn about it.
set(fortify_flags ${preprocessor_flags})
list(FILTER fortify_flags INCLUDE REGEX "^-[DU]_FORTIFY_SOURCE")
list(FILTER preprocessor_flags EXCLUDE REGEX "^-[DU]_FORTIFY_SOURCE")
add_compile_options(${compile_flags} ${preprocessor_flags})
foreach(flag ${fortify_flags})
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
endforeach()
add_link_options(${link_flags})
