# The two programs side by side in the build tree as well (build/bin), so that
# a front end run from the build finds its application as an installed one
# does: beside itself.
set_target_properties(navorel navorel-actions PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# `cmake --install`: both programs on the prefix's bin (the front end finds
# the application beside itself), the application's desktop entry and icon
# under share, where desktops look for them.
install(TARGETS navorel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The second, hidden entry is the start a click on a notice makes once the
# application has quit: notices name it as their sender.
install(FILES ${CMAKE_SOURCE_DIR}/data/${NAVOREL_BUNDLE_IDENTIFIER}.desktop
              ${CMAKE_SOURCE_DIR}/data/${NAVOREL_BUNDLE_IDENTIFIER}.notification.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${NAVOREL_BUNDLE_IDENTIFIER}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
