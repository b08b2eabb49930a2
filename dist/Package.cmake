# The Debian package, made by `cpack -G DEB` from the install rules: one package for the viewer,
# the tool (with its GDAL module) and the GDAL driver, its dependencies read from the shared
# libraries they link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME geoview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_VENDOR Harrowen)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kaldris ][ GeoData viewer, with its command-line tool and GDAL driver")
# Lines of at most 80 characters, as Debian's tools read a description.
set(CPACK_PACKAGE_DESCRIPTION "A desktop viewer for the server-side geodata files of an online
role-playing game: one layer or the map of block kinds of a region file as a
grey picture, zoomed, scrolled and stretched. geodata reports on region files
and renders them as PNG pictures without a display; the GDAL driver lets GDAL's
tools and QGIS read them.")
# The project has no public address yet; .invalid is reserved never to resolve.
set(CPACK_PACKAGE_CONTACT "Harrowen <packages@geoview.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
