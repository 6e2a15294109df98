# Run by CPack in its staging folder before it makes the Debian package: the
# layout Debian's rules ask of a game. The program goes to /usr/games (from
# there the data files are at ../share/vostek, as from /usr/bin), and the manual
# page and the changelog are compressed with gzip -9n (no name or time stamp
# inside, so every build gives the same package).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(f IN LISTS staged)
  if(f MATCHES "/usr/bin/vostek$")
    get_filename_component(usr "${f}" DIRECTORY)
    get_filename_component(usr "${usr}" DIRECTORY)
    file(MAKE_DIRECTORY "${usr}/games")
    file(RENAME "${f}" "${usr}/games/vostek")
    file(GLOB rest "${usr}/bin/*")
    if(NOT rest)
      file(REMOVE_RECURSE "${usr}/bin")
    endif()
  elseif(f MATCHES "/man6/vostek\\.6$|/doc/vostek/changelog$")
    execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${f} failed")
    endif()
  endif()
endforeach()
