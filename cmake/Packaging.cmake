# The installation medium and its Debian package. `cmake --install` lays out the medium
# in <prefix>/lib/velantra: the installer with the files it copies beside it (the main
# program, its help file and the letter tables), plus a menu entry that starts the
# installer and its icon. CPack builds a Debian package of the same tree.

set(QRB_MEDIUM_SUBDIR lib/velantra)
set(QRB_PACKAGE_COMPONENT velantra)

# The help file: the help topics as one binary resource file, named like the program.
set(qrb_help_qrc ${PROJECT_BINARY_DIR}/packaging/qrb-help.qrc)
file(GLOB qrb_help_topics CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/*)
set(qrb_help_list "")
foreach(topic IN LISTS qrb_help_topics)
  get_filename_component(topic_name ${topic} NAME)
  string(APPEND qrb_help_list "    <file alias=\"help/${topic_name}\">${topic}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${qrb_help_qrc}
  CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${qrb_help_list}  </qresource>\n</RCC>\n")
qt_add_binary_resources(qrb_help_file ${qrb_help_qrc}
  DESTINATION ${PROJECT_BINARY_DIR}/packaging/qrb.hlp)
add_dependencies(qrb-install qrb_help_file)

# The programs go out without their debug info unless asked (`--strip` is then implied).
option(QRB_INSTALL_STRIP "Strip the programs that cmake --install lays out" ON)
install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)
  set(CMAKE_INSTALL_DO_STRIP ${QRB_INSTALL_STRIP})
endif()" COMPONENT ${QRB_PACKAGE_COMPONENT})
install(TARGETS qrb qrb-install RUNTIME DESTINATION ${QRB_MEDIUM_SUBDIR}
  COMPONENT ${QRB_PACKAGE_COMPONENT})
install(FILES ${PROJECT_BINARY_DIR}/packaging/qrb.hlp DESTINATION ${QRB_MEDIUM_SUBDIR}
  COMPONENT ${QRB_PACKAGE_COMPONENT})
# The letter tables, whichever of them the resources hold.
file(GLOB qrb_letter_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.TBL)
if(qrb_letter_tables)
  install(FILES ${qrb_letter_tables} DESTINATION ${QRB_MEDIUM_SUBDIR}
    COMPONENT ${QRB_PACKAGE_COMPONENT})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/resources/packaging/velantra-install.svg
  DESTINATION share/icons/hicolor/scalable/apps COMPONENT ${QRB_PACKAGE_COMPONENT})

# The installer's menu entry and its command name need the prefix the tree is installed
# at, which `cmake --install --prefix` chooses only then.
set(qrb_desktop_template ${PROJECT_SOURCE_DIR}/resources/packaging/velantra-install.desktop.in)
install(CODE "
  set(QRB_MEDIUM_DIR \"\${CMAKE_INSTALL_PREFIX}/${QRB_MEDIUM_SUBDIR}\")
  set(staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${qrb_desktop_template}\"
    \"\${staged}/share/applications/velantra-install.desktop\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${staged}/share/applications/velantra-install.desktop\")
  file(MAKE_DIRECTORY \"\${staged}/bin\")
  file(CREATE_LINK ../${QRB_MEDIUM_SUBDIR}/qrb-install \"\${staged}/bin/qrb-install\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${staged}/bin/qrb-install\")
  message(STATUS \"Installing: \${staged}/share/applications/velantra-install.desktop\")
" COMPONENT ${QRB_PACKAGE_COMPONENT})

# The Debian package. Library dependencies come from dpkg-shlibdeps on the programs; the
# Qt platform, SVG icon and image plugins ship in those same library packages. Fonts are
# named because the response window maps its fixed-pitch font onto Liberation Mono.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velantra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QRB")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Parcel carrier customer workstation client")
set(CPACK_PACKAGE_DESCRIPTION
  "Asks the carrier's host about parcels through a modem or a network serial server: tracking, delivery confirmation, time in transit, tracer requests and proof-of-delivery letters. Run qrb-install to set up an installation directory, its first user and the menu entry.")
set(CPACK_PACKAGE_CONTACT "Velantra maintainers <velantra@example.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged through DESTDIR, so that the menu entry names the installed path.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${QRB_PACKAGE_COMPONENT};/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
