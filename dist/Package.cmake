# The Debian package, made by `cpack -G DEB` from the install rules: one package for the viewer,
# the tool and the GDAL driver, its dependencies read from the shared libraries they link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME geoview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_VENDOR Harrowen)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kaldris ][ GeoData viewer, with its command-line tool and GDAL driver")
# The long description goes into the control file line by line, as written: Debian keeps its lines
# within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "A desktop viewer for the server-side geodata files of an online role-playing\n\
game: one layer or the map of block kinds of a region file as a grey picture,\n\
zoomed, scrolled and stretched. geodata reports on region files and renders\n\
them as PNG pictures without a display; the GDAL driver lets GDAL's tools and\n\
QGIS read them.")
# The maintainer as the changelog signs.
set(CPACK_PACKAGE_CONTACT "Harrowen <packages@geoview.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
