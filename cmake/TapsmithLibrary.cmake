# tapsmith_library(<folder> DEPENDS <targets...> [EXCLUDE <files...>])
#
# Builds src/<folder> (recursively) into the static library tapsmith_<folder>.
# Sources compiled for one instruction set carry it in their name and get its
# flags here, so a build runs on any x86-64 and the program picks the best
# variant at run time:
#   *_sse2.cpp *_sse3.cpp *_avx.cpp *_avx2.cpp (AVX2+FMA)
#   *_avx512.cpp (AVX-512 F/DQ/VL/BW + FMA)
# On other processors those files are left out and the plain variants serve.
include_guard()

set(TAPSMITH_ISA_SUFFIXES sse2 sse3 avx avx2 avx512)
set(TAPSMITH_ISA_FLAGS_sse2   -msse2)
set(TAPSMITH_ISA_FLAGS_sse3   -msse3)
set(TAPSMITH_ISA_FLAGS_avx    -mavx)
set(TAPSMITH_ISA_FLAGS_avx2   -mavx2 -mfma)
set(TAPSMITH_ISA_FLAGS_avx512 -mavx512f -mavx512dq -mavx512vl -mavx512bw -mavx2 -mfma)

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
