# tapsmith_library(<folder> DEPENDS <targets...> [EXCLUDE <files...>])
#
# Builds src/<folder> (recursively) into the static library tapsmith_<folder>.
# Sources compiled for one instruction-set level carry its suffix in their
# name (*_sse2.cpp, *_avx2.cpp, ...) and get its flags here, so a build runs on
# any x86-64 and the program picks the best variant at run time. The levels,
# their suffixes and flags come from the list the C++ code reads,
# src/runtime/system_information_isa_levels.inc; a level's flags include
# those of every level before it. On other processors those files are left
# out and the plain variants serve.
include_guard()

set(TAPSMITH_ISA_LEVEL_LIST ${CMAKE_CURRENT_LIST_DIR}/../src/runtime/system_information_isa_levels.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAPSMITH_ISA_LEVEL_LIST})
file(READ ${TAPSMITH_ISA_LEVEL_LIST} isa_list_text)
# Entries start a line: TAPSMITH_ISA_LEVEL(enumerator, suffix, "name", "flags", ...
set(isa_entry_pattern [=[TAPSMITH_ISA_LEVEL\(([A-Za-z0-9]+), *([a-z0-9]+), *"[^"]*", *"([^"]*)"]=])
string(REGEX MATCHALL "\n${isa_entry_pattern}" isa_entries "${isa_list_text}")
set(TAPSMITH_ISA_SUFFIXES)
set(isa_accumulated_flags)
foreach(entry IN LISTS isa_entries)
  string(REGEX MATCH "${isa_entry_pattern}" unused "${entry}")
  set(isa_suffix ${CMAKE_MATCH_2})
  separate_arguments(isa_flags UNIX_COMMAND "${CMAKE_MATCH_3}")
  list(APPEND isa_accumulated_flags ${isa_flags})
  list(APPEND TAPSMITH_ISA_SUFFIXES ${isa_suffix})
  set(TAPSMITH_ISA_FLAGS_${isa_suffix} ${isa_accumulated_flags})
endforeach()
if(NOT TAPSMITH_ISA_SUFFIXES)
  message(FATAL_ERROR "no instruction-set levels found in ${TAPSMITH_ISA_LEVEL_LIST}")
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  set(TAPSMITH_X86 ON)
else()
  set(TAPSMITH_X86 OFF)
endif()

function(tapsmith_apply_isa_flags sources)
  foreach(source IN LISTS sources)
    foreach(isa IN LISTS TAPSMITH_ISA_SUFFIXES)
      if(source MATCHES "_${isa}\\.cpp$")
        set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${TAPSMITH_ISA_FLAGS_${isa}}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(tapsmith_filter_isa_sources out_var)
  set(kept)
  foreach(source IN LISTS ARGN)
    set(is_isa OFF)
    foreach(isa IN LISTS TAPSMITH_ISA_SUFFIXES)
      if(source MATCHES "_${isa}\\.cpp$")
        set(is_isa ON)
      endif()
    endforeach()
    if(NOT is_isa OR TAPSMITH_X86)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${out_var} ${kept} PARENT_SCOPE)
endfunction()

function(tapsmith_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  # Back ends are added by cmake/TapsmithPlatform.cmake.
  list(FILTER sources EXCLUDE REGEX "/src/platform/x11/")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/src/${folder}/${excluded}$")
  endforeach()
  tapsmith_filter_isa_sources(sources ${sources})
  tapsmith_apply_isa_flags("${sources}")
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tapsmith_${folder} STATIC ${sources})
  target_include_directories(tapsmith_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tapsmith_${folder} PUBLIC ${ARG_DEPENDS})
  # The system's own code reports failure by return values, never by exceptions.
  target_compile_options(tapsmith_${folder} PRIVATE -fno-exceptions)
endfunction()
