# Run by CPack on the package's staging folder: Debian keeps manual pages and a package's changelog
# compressed with gzip at its highest level and without a time stamp, so that the same sources
# give the same package.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB_RECURSE pages LIST_DIRECTORIES false "${usr}/share/man/*")
foreach(file IN LISTS pages ITEMS "${usr}/share/doc/undalis/changelog")
  execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${file}")
  endif()
endforeach()
