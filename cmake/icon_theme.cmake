# quillbar's icon theme: data/icons/hicolor, a complete theme with its
# index.theme, which the item names as its IconThemePath so that hosts that
# look the icon up by name there find it.
#
# The program finds the theme from the folder it runs in, at the same
# relative place installed and in the build tree; only that relative path is
# compiled in, never a path of the machine that built it.

set(QUILLBAR_ICON_THEME_SOURCE ${PROJECT_SOURCE_DIR}/data/icons/hicolor)
# Installed into a folder of quillbar's own: the index.theme of share/icons/hicolor
# belongs to the system's hicolor theme.
set(QUILLBAR_ICON_THEME_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/quillbar/icons)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  file(RELATIVE_PATH QUILLBAR_ICON_THEME_FROM_EXECUTABLE_FOLDER ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_FULL_DATADIR}/quillbar/icons)
else()
  # Relative to the prefix, so the same whichever prefix CPack installs into.
  file(RELATIVE_PATH QUILLBAR_ICON_THEME_FROM_EXECUTABLE_FOLDER /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${QUILLBAR_ICON_THEME_INSTALL_DIR})
endif()

file(GLOB_RECURSE QUILLBAR_ICON_THEME_FILES CONFIGURE_DEPENDS RELATIVE ${QUILLBAR_ICON_THEME_SOURCE}
     ${QUILLBAR_ICON_THEME_SOURCE}/*)

# quillbar_stage_icon_theme(TARGET): copies the theme to where TARGET's
# executable looks for it in the build tree, whenever a file of it changes.
function(quillbar_stage_icon_theme target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  cmake_path(APPEND folder ${QUILLBAR_ICON_THEME_FROM_EXECUTABLE_FOLDER} hicolor OUTPUT_VARIABLE staged)
  cmake_path(NORMAL_PATH staged)
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${staged}" NORMALIZE inside)
  if(NOT inside)
    message(WARNING "The icon theme would be staged at ${staged}, outside the build tree; "
                    "the program run from the build tree gives panels no IconThemePath.")
    return()
  endif()
  set(outputs)
  foreach(file IN LISTS QUILLBAR_ICON_THEME_FILES)
    add_custom_command(OUTPUT ${staged}/${file}
                       COMMAND ${CMAKE_COMMAND} -E copy ${QUILLBAR_ICON_THEME_SOURCE}/${file} ${staged}/${file}
                       DEPENDS ${QUILLBAR_ICON_THEME_SOURCE}/${file} VERBATIM)
    list(APPEND outputs ${staged}/${file})
  endforeach()
  add_custom_target(${target}_icon_theme DEPENDS ${outputs})
  add_dependencies(${target} ${target}_icon_theme)
endfunction()
