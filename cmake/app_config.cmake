# The program's identity as config/app.json states it, for the project, the
# install rules and the package (read before project(), which takes the version).
file(READ ${CMAKE_CURRENT_LIST_DIR}/../config/app.json QUILLETT_APP_JSON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../config/app.json)

string(JSON QUILLETT_DISPLAY_NAME GET "${QUILLETT_APP_JSON}" displayName)
string(JSON QUILLETT_VERSION GET "${QUILLETT_APP_JSON}" version)
string(JSON QUILLETT_IDENTIFIER GET "${QUILLETT_APP_JSON}" identifier)
string(JSON QUILLETT_PACKAGE_NAME GET "${QUILLETT_APP_JSON}" package name)
string(JSON QUILLETT_PACKAGE_DESCRIPTION GET "${QUILLETT_APP_JSON}" package description)
string(JSON QUILLETT_ICON GET "${QUILLETT_APP_JSON}" icon)

set(QUILLETT_ICON_SIZES)
string(JSON icon_size_count LENGTH "${QUILLETT_APP_JSON}" iconSizes)
if(icon_size_count GREATER 0)
  math(EXPR last_icon_size "${icon_size_count} - 1")
  foreach(i RANGE ${last_icon_size})
    string(JSON size GET "${QUILLETT_APP_JSON}" iconSizes ${i})
    list(APPEND QUILLETT_ICON_SIZES ${size})
  endforeach()
endif()
list(REMOVE_DUPLICATES QUILLETT_ICON_SIZES)
