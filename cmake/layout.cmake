# Where the two programs sit. The quillett command goes into the bin folder and
# the full application into its own folder under libexec; the launcher finds
# the application by a path relative to itself, so an installed tree works
# wherever it is unpacked. The build tree is laid out the same way, with
# build/quillett a link to the launcher for `make run` and the tests.
foreach(dir BINDIR LIBEXECDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix: the launcher "
      "finds the application by a relative path")
  endif()
endforeach()
set(QUILLETT_APPLICATION_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/quillett)
file(RELATIVE_PATH QUILLETT_APPLICATION_FROM_LAUNCHER
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QUILLETT_APPLICATION_INSTALL_DIR}/quillett)
file(RELATIVE_PATH QUILLETT_LAUNCHER_FROM_APPLICATION
  /prefix/${QUILLETT_APPLICATION_INSTALL_DIR} /prefix/${CMAKE_INSTALL_BINDIR}/quillett)

set(QUILLETT_LAUNCHER_BUILD_DIR ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(QUILLETT_APPLICATION_BUILD_DIR ${CMAKE_BINARY_DIR}/${QUILLETT_APPLICATION_INSTALL_DIR})
# Build folders of the earlier layout hold the application as a file where its folder goes now.
if(EXISTS ${QUILLETT_APPLICATION_BUILD_DIR} AND NOT IS_DIRECTORY ${QUILLETT_APPLICATION_BUILD_DIR})
  file(REMOVE ${QUILLETT_APPLICATION_BUILD_DIR})
endif()
