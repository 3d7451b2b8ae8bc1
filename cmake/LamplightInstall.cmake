# --- installing the window game: `cmake --install` puts the program in bin/, its
# resources in share/lamplight/resources (the program looks there, next to itself, before
# the build folder), a desktop entry and its icon where desktops look for them.
if(NOT EMSCRIPTEN)
  include(GNUInstallDirs)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  install(TARGETS lamplight RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${LL_RESOURCES}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lamplight/resources)
  install(FILES ${LL_ROOT}/assets/desktop/lamplight.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  if(Python3_Interpreter_FOUND)
    # The same drawn icon the page uses, at the two sizes desktops ask for most.
    set(LL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
    add_custom_command(OUTPUT ${LL_ICON_DIR}/icon-192.png ${LL_ICON_DIR}/icon-512.png
      COMMAND ${Python3_EXECUTABLE} ${LL_ROOT}/web/make_icons.py ${LL_ICON_DIR}
      DEPENDS ${LL_ROOT}/web/make_icons.py VERBATIM)
    add_custom_target(lamplight_icons ALL DEPENDS ${LL_ICON_DIR}/icon-192.png ${LL_ICON_DIR}/icon-512.png)
    install(FILES ${LL_ICON_DIR}/icon-192.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/192x192/apps
            RENAME lamplight.png)
    install(FILES ${LL_ICON_DIR}/icon-512.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps
            RENAME lamplight.png)
  endif()
endif()

if(LAMPLIGHT_TESTS AND NOT EMSCRIPTEN)
  add_test(NAME InstallTest.InstalledGameUsesItsOwnResources
           COMMAND sh ${LL_ROOT}/tests/app/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTest.InstalledGameUsesItsOwnResources PROPERTIES RESOURCE_LOCK install_manifest)
endif()
