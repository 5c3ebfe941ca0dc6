# The program's icon. tools/icon_generator draws it at every size of the icon
# theme, each size laid out on its own pixel grid, into ${TAPSMITH_ICON_DIR}:
#   icon-<size>.png        installed into the hicolor theme (TapsmithInstall.cmake)
#   app_icon_images.cpp    the window's sizes as ARGB arrays, compiled into
#                          tapsmith_app behind src/app/app_icon_pixels.h
# The scalable icon, assets/icons/<app id>.svg, is drawn by hand after the
# same design.
include_guard()

set(TAPSMITH_ICON_SIZES 16 32 48 64 128 256)
set(TAPSMITH_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

add_executable(tapsmith_icon_generator
  ${PROJECT_SOURCE_DIR}/tools/icon_generator/generate_icons.cpp
  ${PROJECT_SOURCE_DIR}/tools/icon_generator/icon_art.cpp
  ${PROJECT_SOURCE_DIR}/tools/icon_generator/icon_canvas.cpp)
# For the PNG writer only.
target_link_libraries(tapsmith_icon_generator PRIVATE tapsmith_platform)

set(icon_outputs ${TAPSMITH_ICON_DIR}/app_icon_images.cpp)
foreach(size IN LISTS TAPSMITH_ICON_SIZES)
  list(APPEND icon_outputs ${TAPSMITH_ICON_DIR}/icon-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAPSMITH_ICON_DIR}
  COMMAND tapsmith_icon_generator ${TAPSMITH_ICON_DIR}
  DEPENDS tapsmith_icon_generator
  COMMENT "Drawing the program's icon at every size"
  VERBATIM)
add_custom_target(tapsmith_icons ALL DEPENDS ${icon_outputs})
target_sources(tapsmith_app PRIVATE ${TAPSMITH_ICON_DIR}/app_icon_images.cpp)
