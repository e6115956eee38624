# quillet_program_help(TARGET HELP_FILE)
# HELP_FILE (in the form of cli/help_text.h) is TARGET's --help text: it is
# compiled into TARGET as cli::kProgramHelp and rendered to the man page
# man/TARGET.1 of the build tree, which cmake --install puts into man1.
function(quillet_program_help target help)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_help.cpp)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${source}
    COMMAND quillet-help-gen source ${help} ${source}
    DEPENDS quillet-help-gen ${help}
    COMMENT "Compiling the help text of ${target}" VERBATIM)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND quillet-help-gen man ${help} ${page} ${QUILLET_RELEASE_DATE}
    DEPENDS quillet-help-gen ${help}
    COMMENT "Making the man page of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE quillet_cli)
  add_custom_target(${target}_man ALL DEPENDS ${page})
  set_property(GLOBAL APPEND PROPERTY QUILLET_MAN_PAGES ${page})
endfunction()
