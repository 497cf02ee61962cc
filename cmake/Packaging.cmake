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
# The package's programs, each with its manual page in resources/packaging/man, and those of
# them that are on the path (links into the medium).
set(qrb_package_programs qrb qrb-install qrb-track)
set(qrb_path_programs qrb-install qrb-track)
install(TARGETS ${qrb_package_programs} RUNTIME DESTINATION ${QRB_MEDIUM_SUBDIR}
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
# The program's icon, which the menu entries of a packaged installation name.
install(FILES ${PROJECT_SOURCE_DIR}/resources/installer/velantra-menu.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME velantra.svg
  COMPONENT ${QRB_PACKAGE_COMPONENT})

# Manual pages and the package's changelog, compressed as Debian wants them (gzip -9n, so
# that a rebuild gives the same bytes).
set(qrb_compressed "")
set(qrb_man_pages "")
foreach(page IN LISTS qrb_package_programs)
  configure_file(${PROJECT_SOURCE_DIR}/resources/packaging/man/${page}.1
    ${PROJECT_BINARY_DIR}/packaging/man/${page}.1 @ONLY)
  list(APPEND qrb_compressed ${PROJECT_BINARY_DIR}/packaging/man/${page}.1)
  list(APPEND qrb_man_pages ${PROJECT_BINARY_DIR}/packaging/man/${page}.1.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/resources/packaging/changelog.in
  ${PROJECT_BINARY_DIR}/packaging/doc/changelog @ONLY)
list(APPEND qrb_compressed ${PROJECT_BINARY_DIR}/packaging/doc/changelog)
set(qrb_compressed_outputs "")
foreach(file IN LISTS qrb_compressed)
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nfk ${file} DEPENDS ${file} VERBATIM)
  list(APPEND qrb_compressed_outputs ${file}.gz)
endforeach()
add_custom_target(qrb_package_docs ALL DEPENDS ${qrb_compressed_outputs})
# Everything the package holds that is built, for a build of the package alone.
add_custom_target(qrb_package_contents)
add_dependencies(qrb_package_contents ${qrb_package_programs} qrb_help_file qrb_package_docs)
install(FILES ${qrb_man_pages} DESTINATION share/man/man1 COMPONENT ${QRB_PACKAGE_COMPONENT})
install(FILES ${PROJECT_BINARY_DIR}/packaging/doc/changelog.gz
  ${PROJECT_SOURCE_DIR}/resources/packaging/copyright
  DESTINATION share/doc/velantra COMPONENT ${QRB_PACKAGE_COMPONENT})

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
  foreach(program ${qrb_path_programs})
    file(CREATE_LINK ../${QRB_MEDIUM_SUBDIR}/\${program} \"\${staged}/bin/\${program}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${staged}/bin/\${program}\")
  endforeach()
  message(STATUS \"Installing: \${staged}/share/applications/velantra-install.desktop\")
  # Staged for a package: the installer then leaves the programs where the package keeps them.
  if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
    file(WRITE \"\${staged}/${QRB_MEDIUM_SUBDIR}/installed-by-package\"
      \"The programs here belong to the velantra package; qrb-install leaves them in place.\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${staged}/${QRB_MEDIUM_SUBDIR}/installed-by-package\")
  endif()
" COMPONENT ${QRB_PACKAGE_COMPONENT})

# The Debian package. Library dependencies come from dpkg-shlibdeps on the programs; the
# Qt platform, SVG icon and image plugins ship in those same library packages. Fonts are
# named because the response window maps its fixed-pitch font onto Liberation Mono, and the
# dialogs need a proportional sans font (with Liberation alone, fontconfig's "Sans" is
# Liberation Mono).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velantra)
set(CPACK_PACKAGE_VERSION ${QRB_VERSION})
set(CPACK_PACKAGE_VENDOR "QRB")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Parcel carrier customer workstation client")
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "Asks the carrier's host about parcels through a modem or a network serial\nserver: tracking, delivery confirmation, time in transit, tracer requests and\nproof-of-delivery letters. Run qrb-install to set up an installation\ndirectory, its first user and the menu entry.")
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

# Stripped as Debian's own packages are (dh_strip): symbols and the unneeded .comment and
# .note sections go. Only when staged for a package; an installation medium keeps them.
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
    foreach(program ${qrb_package_programs})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
        --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QRB_MEDIUM_SUBDIR}/\${program}\"
        RESULT_VARIABLE stripped)
      if(NOT stripped EQUAL 0)
        message(FATAL_ERROR \"could not strip \${program}\")
      endif()
    endforeach()
  endif()
" COMPONENT ${QRB_PACKAGE_COMPONENT})
