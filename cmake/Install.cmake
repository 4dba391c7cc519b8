# `cmake --install`: both programs on the prefix's bin (the front end finds
# the application beside itself), the application's desktop entry and icon
# under share, where desktops look for them.
install(TARGETS navorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/${NAVOREL_BUNDLE_IDENTIFIER}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${NAVOREL_BUNDLE_IDENTIFIER}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
