# Installation under a prefix (cmake --install) and the Debian package (cpack -G DEB).
# Installed, the program reads its templates from <datadir>/kandelo and keeps Config.ini, Data/
# and XLS/ in the user's XDG folders; see util/ProgramFolders.h.

set(kandelo_resources ${PROJECT_SOURCE_DIR}/resources)

install(TARGETS kandelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kandelo-cli)
    install(TARGETS kandelo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# A recorder per tester as a systemd service: kandelo-record@N.service. The unit names kandelo-cli
# by its installed path, and the prefix is only known for certain at install time (cmake --install
# --prefix, DESTDIR, or the package's /usr), so the unit is written then.
set(kandelo_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kandelo)
# An install destination as the absolute path it will have, for texts written at install time.
function(kandelo_installed_path destination result)
    if(IS_ABSOLUTE "${destination}")
        set(${result} "${destination}" PARENT_SCOPE)
    else()
        set(${result} "\${CMAKE_INSTALL_PREFIX}/${destination}" PARENT_SCOPE)
    endif()
endfunction()
kandelo_installed_path(${CMAKE_INSTALL_BINDIR} kandelo_installed_bin)
kandelo_installed_path(${kandelo_doc_dir} kandelo_installed_doc)
# Written straight to its destination: a copy in the build folder would be shared by installs
# under different prefixes running at once (a package built while installing elsewhere).
install(CODE "
    set(KANDELO_CLI \"${kandelo_installed_bin}/kandelo-cli\")
    set(KANDELO_DOC_DIR \"${kandelo_installed_doc}\")
    set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/kandelo-record@.service\")
    message(STATUS \"Installing: \${unit}\")
    configure_file(\"${kandelo_resources}/systemd/kandelo-record@.service.in\" \"\${unit}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")")
install(FILES ${kandelo_resources}/templates/Chart.template.xlsx ${kandelo_resources}/templates/Chart.template.xls
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kandelo/templates)

install(FILES ${kandelo_resources}/desktop/org.kandelo.Kandelo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${kandelo_resources}/desktop/org.kandelo.Kandelo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${kandelo_resources}/desktop/kandelo-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME kandelo.xml)

set(kandelo_icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${kandelo_resources}/icons/kandelo.svg DESTINATION ${kandelo_icon_theme}/scalable/apps)
install(FILES ${kandelo_resources}/icons/application-x-fdbfile.svg
        DESTINATION ${kandelo_icon_theme}/scalable/mimetypes)
foreach(size 16 32 48 64 128 256)
    install(FILES ${kandelo_resources}/icons/kandelo-${size}.png
            DESTINATION ${kandelo_icon_theme}/${size}x${size}/apps RENAME kandelo.png)
    install(FILES ${kandelo_resources}/icons/application-x-fdbfile-${size}.png
            DESTINATION ${kandelo_icon_theme}/${size}x${size}/mimetypes RENAME application-x-fdbfile.png)
endforeach()

# Debian's copyright file, in Debian's machine-readable form: Kandelo's own terms, with the
# components it is built on in the header's comment (a field's further lines start with a space,
# an empty one is written as a dot).
file(READ ${kandelo_resources}/licences/third-party.txt KANDELO_THIRD_PARTY)
string(STRIP "${KANDELO_THIRD_PARTY}" KANDELO_THIRD_PARTY)
foreach(pass 1 2) # two passes, as one replacement cannot reuse the newline of the one before
    string(REPLACE "\n\n" "\n.\n" KANDELO_THIRD_PARTY "${KANDELO_THIRD_PARTY}")
endforeach()
string(REPLACE "\n" "\n " KANDELO_THIRD_PARTY "${KANDELO_THIRD_PARTY}")
string(TIMESTAMP kandelo_this_year "%Y" UTC) # follows SOURCE_DATE_EPOCH for reproducible packages
set(KANDELO_COPYRIGHT_YEARS "2009-${kandelo_this_year}")
configure_file(${kandelo_resources}/licences/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/user-guide.md ${PROJECT_SOURCE_DIR}/docs/report-templates.md
              ${PROJECT_SOURCE_DIR}/docs/screenshot-run.png ${PROJECT_SOURCE_DIR}/docs/about-box.png
              ${PROJECT_SOURCE_DIR}/docs/chart-whole-test.png ${PROJECT_SOURCE_DIR}/docs/chart-gap.png
              ${PROJECT_SOURCE_DIR}/docs/lamp-life.png ${PROJECT_SOURCE_DIR}/docs/csv-export.png
        DESTINATION ${kandelo_doc_dir})
# The guide's pictures lie beside it; the README, written to be read at the top of the sources,
# finds its picture under docs/.
install(CODE "
    set(docs \"\$ENV{DESTDIR}${kandelo_installed_doc}/docs\")
    file(MAKE_DIRECTORY \"\${docs}\")
    file(CREATE_LINK ../screenshot-run.png \"\${docs}/screenshot-run.png\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${docs}/screenshot-run.png\")")

# The Debian package. Shared libraries are found by dpkg-shlibdeps; what the program loads at run
# time is named here: the embedded Firebird engine and Qt's platform plugins.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kandelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kandelo Lamp Works Ltd")
set(CPACK_PACKAGE_CONTACT "Kandelo Lamp Works Ltd <support@kandelo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data logger for lamp life tests")
set(CPACK_PACKAGE_DESCRIPTION
    "Kandelo records the readings of up to four lamp tester instruments on serial lines into\n"
    "Firebird data files, shows them live on LED displays and a five-band chart, and exports\n"
    "recorded files to .xlsx and .xls workbooks and report templates.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kandelo.example.org/")
include(CPack)
