# Run by CPack after it has made the packages, before it copies them out:
# rebuilds each debug-symbols package (.ddeb) so that its md5sums name the
# files as installed (usr/lib/debug/...) for `dpkg --verify`, its .debug files
# are data (0644), and its documentation folder leads to the program's
# package, as Debian's own -dbgsym packages do.
find_program(dpkgdeb NAMES dpkg-deb REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/(([^/_]+)-dbgsym)_[^/]*\\.ddeb$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(owner ${CMAKE_MATCH_2})
  set(root ${CPACK_TOPLEVEL_DIRECTORY}/${name}-rebuilt)
  file(REMOVE_RECURSE ${root})
  execute_process(COMMAND ${dpkgdeb} --raw-extract ${package} ${root} COMMAND_ERROR_IS_FATAL ANY)

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    file(CHMOD ${root}/${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 ${root}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
  endforeach()
  if(sums STREQUAL "")
    message(FATAL_ERROR "${package} holds no debug info")
  endif()
  file(WRITE ${root}/DEBIAN/md5sums "${sums}")
  file(CHMOD ${root}/DEBIAN/md5sums FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  file(MAKE_DIRECTORY ${root}/usr/share/doc)
  file(CREATE_LINK ${owner} ${root}/usr/share/doc/${name} SYMBOLIC)

  file(REMOVE ${package})
  # gzip, as CPack compresses its packages: xz would take seconds more here.
  execute_process(COMMAND ${dpkgdeb} --root-owner-group -Zgzip --build ${root} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${root})
endforeach()
