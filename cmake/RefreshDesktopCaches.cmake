# Run by `cmake --install` after the files are in place (see
# TapsmithInstall.cmake): refreshes the shared MIME database, the desktop
# entries' MIME cache and an existing icon theme cache under the prefix.
# Skipped for staged installs; a missing tool is reported, never an error.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${tapsmith_data_root}")
  set(data "${tapsmith_data_root}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${tapsmith_data_root}")
endif()

function(tapsmith_refresh tool)
  find_program(program_${tool} ${tool})
  set(program "${program_${tool}}")
  if(NOT program)
    message(STATUS "${tool} not found; run it yourself: ${tool} ${ARGN}")
    return()
  endif()
  message(STATUS "Refreshing: ${tool} ${ARGN}")
  execute_process(COMMAND ${program} ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(WARNING "${tool} ${ARGN} failed (${result})")
  endif()
endfunction()

tapsmith_refresh(update-mime-database "${data}/mime")
tapsmith_refresh(update-desktop-database "${data}/applications")
# Without a cache the theme's folders are read directly; a stale one would
# hide the new icons.
if(EXISTS "${data}/icons/hicolor/icon-theme.cache")
  tapsmith_refresh(gtk-update-icon-cache -q -t -f "${data}/icons/hicolor")
endif()
