# Runs at install time, so that the paths written into the unit and the
# manual page are those of the prefix actually installed into (CPack
# installs into /usr whatever prefix the build was configured with).
# Expects QUILLBAR_SOURCE_DIR, QUILLBAR_OUTPUT_DIR, QUILLBAR_APPLICATION_ID
# and the values that the templates name, all set by cmake/install.cmake.

foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${QUILLBAR_${dir}}")
    set(QUILLBAR_FULL_${dir} "${QUILLBAR_${dir}}")
  else()
    set(QUILLBAR_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${QUILLBAR_${dir}}")
  endif()
endforeach()
set(QUILLBAR_FULL_UNITDIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")

configure_file("${QUILLBAR_SOURCE_DIR}/packaging/quillbar.service.in" "${QUILLBAR_OUTPUT_DIR}/quillbar.service" @ONLY)
configure_file("${QUILLBAR_SOURCE_DIR}/packaging/quillbar.1.in" "${QUILLBAR_OUTPUT_DIR}/quillbar.1" @ONLY)
configure_file("${QUILLBAR_SOURCE_DIR}/packaging/${QUILLBAR_APPLICATION_ID}.metainfo.xml.in"
               "${QUILLBAR_OUTPUT_DIR}/${QUILLBAR_APPLICATION_ID}.metainfo.xml" @ONLY)

# Debian wants both compressed at the highest level; -n keeps the name and
# time stamp out, so that equal input gives an equal package.
function(quillbar_gzip input output)
  execute_process(COMMAND gzip -9nc "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${input} failed")
  endif()
endfunction()
quillbar_gzip("${QUILLBAR_OUTPUT_DIR}/quillbar.1" "${QUILLBAR_OUTPUT_DIR}/quillbar.1.gz")
quillbar_gzip("${QUILLBAR_SOURCE_DIR}/packaging/changelog" "${QUILLBAR_OUTPUT_DIR}/changelog.gz")
