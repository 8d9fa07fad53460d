# Run at install time for one stripped binary: copies the debug info of the
# unstripped build-tree binary to debugroot/.build-id/xx/rest.debug.
# Inputs: binary, objcopy, readelf, debugroot.
execute_process(COMMAND ${readelf} -n ${binary} OUTPUT_VARIABLE notes RESULT_VARIABLE failed)
if(failed OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "no build id in ${binary}: its debug info cannot be split")
endif()
set(debugfile ${debugroot}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
get_filename_component(debugdir ${debugfile} DIRECTORY)
file(MAKE_DIRECTORY ${debugdir})
message(STATUS "Installing: ${debugfile}")
execute_process(COMMAND ${objcopy} --only-keep-debug ${binary} ${debugfile} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objcopy could not split the debug info of ${binary}")
endif()
# The copy keeps the program's 0755; debug info is data that nothing executes.
file(CHMOD ${debugfile} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
