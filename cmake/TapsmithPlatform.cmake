# The X11 back end and the libraries the platform layer draws on (fonts).
include_guard()
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(tapsmith_platform PUBLIC PkgConfig::FONTCONFIG PkgConfig::FREETYPE)

if(TAPSMITH_X11)
  find_package(X11 REQUIRED)
  file(GLOB_RECURSE x11_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/x11/*.cpp)
  if(x11_sources)
    target_sources(tapsmith_platform PRIVATE ${x11_sources})
    target_link_libraries(tapsmith_platform PUBLIC X11::X11 X11::Xrandr X11::Xext)
    target_compile_definitions(tapsmith_platform PUBLIC TAPSMITH_HAVE_X11=1)
  endif()
endif()

# The X11 tests drive the pointer and keyboard through XTEST; the test program
# exists only once tests/ has been read, hence the deferred call.
if(TAPSMITH_X11 AND X11_Xtst_FOUND)
  function(tapsmith_link_xtest)
    if(TARGET tapsmith_tests_platform)
      target_link_libraries(tapsmith_tests_platform PRIVATE X11::Xtst)
      target_compile_definitions(tapsmith_tests_platform PRIVATE TAPSMITH_HAVE_XTEST=1)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tapsmith_link_xtest)
endif()
