# Keeps the engine and the model free of windows, fonts and toolkit:
#  - at build time, cmake/CheckLayering.cmake scans their includes (before
#    tapsmith_model is compiled, and again whenever one of their files changes);
#  - at configure time, the link closure of each of their libraries is walked
#    and may not reach the platform layer, the toolkit or X11/font libraries.
include_guard()

set(TAPSMITH_LAYERED_LIBRARIES runtime design exchange storage model)

set(layered_sources "")
foreach(folder IN LISTS TAPSMITH_LAYERED_LIBRARIES)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND layered_sources ${folder_sources})
endforeach()
set(layering_stamp ${CMAKE_BINARY_DIR}/layering_checked.stamp)
add_custom_command(
  OUTPUT ${layering_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DSTAMP=${layering_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
  DEPENDS ${layered_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
  COMMENT "Checking that runtime, design, exchange, storage and model include no window code"
  VERBATIM)
add_custom_target(tapsmith_layering ALL DEPENDS ${layering_stamp})
foreach(folder IN LISTS TAPSMITH_LAYERED_LIBRARIES)
  add_dependencies(tapsmith_${folder} tapsmith_layering)
endforeach()

# Fails the configuration when <target>'s link closure reaches a library of the
# window side. Called once every target_link_libraries has run (deferred).
function(tapsmith_check_link_closure target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^(tapsmith_(platform|toolkit|plots|app)|X11::.*|PkgConfig::(FONTCONFIG|FREETYPE))$"
       OR current MATCHES "(^|[/:-])(X11|Xrandr|Xext|Xtst|fontconfig|freetype)([.:]|$)")
      message(FATAL_ERROR "Layering broken: ${target} links ${current} (a window, font or toolkit library)")
    endif()
    if(TARGET ${current})
      get_target_property(imported ${current} IMPORTED)
      set(properties INTERFACE_LINK_LIBRARIES)
      if(NOT imported)
        list(APPEND properties LINK_LIBRARIES)
      endif()
      foreach(property IN LISTS properties)
        get_target_property(links ${current} ${property})
        if(links)
          foreach(link IN LISTS links)
            # Generator expressions cannot be evaluated here: check their text.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            list(APPEND pending ${link})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
endfunction()

function(tapsmith_check_layered_links)
  foreach(folder IN LISTS TAPSMITH_LAYERED_LIBRARIES)
    tapsmith_check_link_closure(tapsmith_${folder})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tapsmith_check_layered_links)
