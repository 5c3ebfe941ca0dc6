# The Debian package: `cpack -G DEB` in a build folder (after building it)
# writes tapsmith_<version>-1_<arch>.deb with the install layout under /usr.
# Its Depends line comes from dpkg-shlibdeps, so it names exactly the runtime
# libraries the executable links (never their -dev packages). The desktop,
# icon and MIME caches are refreshed by the triggers of the packages that own
# them, so the package needs no maintainer scripts.
include_guard()

set(CPACK_PACKAGE_NAME tapsmith)
set(CPACK_PACKAGE_VENDOR Veltrano)
set(CPACK_PACKAGE_CONTACT "Veltrano <tapsmith@veltrano.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FIR filter designer")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veltrano.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Liberation Sans has the widths the window's fixed layout was drawn for (any
# font works); xdg-open shows the help pages and the maker's web page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Tapsmith designs finite impulse response filters for digital signal
processors. Every edit of the filter specification (shape, window function,
number of taps, sampling rate, cut-offs, pass-band ramp, gain, data format)
designs the taps again at once; the window shows them in a list and plots the
quantised filter's magnitude, phase, impulse response and decimation aliasing.
Taps are saved in nine export formats (raw floats, 1.15 fixed-point words,
text), loaded back from text or C/C++ arrays, and whole designs are kept in
*.flt configuration files. A command line designs without the window.")

include(CPack)
