# The hardening Debian builds its packages with (what `dpkg-buildflags` gives,
# with immediate binding as `hardening=+bindnow` adds): every object of the
# programs gets it, their libraries included, since those hold the calls.
#
# The sanitizer and libFuzzer builds go without it: the sanitizers intercept
# the same library calls that _FORTIFY_SOURCE replaces with checked ones.
if(KX90_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

add_compile_options(-fstack-protector-strong)
# glibc's checked calls need the optimiser (it warns about them at -O0), so
# the Debug build goes without them; a level given in the flags (a Debian
# build passes its own) is left as it is.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
