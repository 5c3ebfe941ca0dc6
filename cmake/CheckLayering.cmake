# cmake -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayering.cmake
#
# The engine (runtime, design, exchange) and the program without its windows
# (storage, model) must build and run with no display, fonts or toolkit. Each
# of those folders may include only the folders below it; none may include a
# window-system or font header. Prints every offending include and fails.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering: SOURCE_DIR is not set")
endif()

set(allowed_runtime  runtime)
set(allowed_design   runtime design)
set(allowed_exchange runtime design exchange)
set(allowed_storage  runtime storage)
set(allowed_model    runtime design exchange storage model)
set(layered_folders  runtime design exchange storage model)
# Headers of the window system, fonts and graphics libraries.
set(forbidden_system_regex "^(X11/|xcb/|GL/|fontconfig/|freetype/|ft2build\\.h|gtk|gdk|cairo)")

set(violations "")
set(scanned 0)
foreach(folder IN LISTS layered_folders)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(path IN LISTS files)
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      if(quote STREQUAL "<")
        if(header MATCHES "${forbidden_system_regex}")
          string(APPEND violations "  ${relative}: <${header}> (window system or font header)\n")
        endif()
      elseif(header MATCHES "^([^/]+)/")
        set(target_folder "${CMAKE_MATCH_1}")
        if(NOT target_folder IN_LIST allowed_${folder})
          list(JOIN allowed_${folder} ", " allowed_list)
          string(APPEND violations "  ${relative}: \"${header}\" (${folder} may include only: ${allowed_list})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "CheckLayering: no sources found under ${SOURCE_DIR}")
endif()
if(violations)
  message(FATAL_ERROR "Layering broken, these includes reach above their library:\n${violations}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
