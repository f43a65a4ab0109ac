# Run by CPack on the staged files before it builds the Debian package.
#
# The package is for /usr: a program built to look for its animation file
# anywhere else is refused here rather than packaged (scripts/package.sh
# configures the build that is).
string(REGEX REPLACE "/+$" "" data_dir "${CPACK_XPRISMOIRE_DATA_DIR}")
if(NOT data_dir STREQUAL "/usr/lib/X11/XPrismoire")
  message(FATAL_ERROR "This build's program looks for its animation file in ${CPACK_XPRISMOIRE_DATA_DIR}, "
                      "not in the package's /usr/lib/X11/XPrismoire/: make the package with "
                      "scripts/package.sh (make package)")
endif()

# Programs lose the compiler's notes as well as their symbols, as Debian's
# own packages do.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_XPRISMOIRE_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()

# Manual pages and the changelog are kept compressed: each becomes NAME.gz,
# made without a name or time stamp so that the same sources give the same
# package.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
file(GLOB changelogs "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/*/changelog")
foreach(file IN LISTS pages changelogs)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
