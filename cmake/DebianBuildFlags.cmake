# Debian's build flags (dpkg-buildflags, every hardening feature) in every optimised build, so
# that the program built by hand or by the presets is hardened as the package is: the stack
# protector, _FORTIFY_SOURCE (CPPFLAGS, which CMake itself never reads), full RELRO with
# bind-now, and the source folder mapped to "." in debug information. The flags are asked for
# the target's architecture (a cross build's too). A package build (dh, build type None) hands
# them in CFLAGS, CXXFLAGS and LDFLAGS itself; a machine without dpkg-buildflags builds without.
# The sanitizer builds (Debug) are left alone: _FORTIFY_SOURCE and the sanitizers do not mix.
option(INTRO_DPKG_BUILDFLAGS "Add dpkg-buildflags' hardened flags to optimised builds" ON)
if(NOT INTRO_DPKG_BUILDFLAGS OR NOT CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  return()
endif()

find_program(INTRO_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
find_program(INTRO_DPKG_ARCHITECTURE_PROGRAM dpkg-architecture)
if(NOT INTRO_DPKG_BUILDFLAGS_PROGRAM OR NOT INTRO_DPKG_ARCHITECTURE_PROGRAM
   OR NOT CMAKE_LIBRARY_ARCHITECTURE)
  message(STATUS "No dpkg-buildflags for ${CMAKE_LIBRARY_ARCHITECTURE}: built without Debian's flags")
  return()
endif()

# The flags of one kind (CPPFLAGS, CFLAGS, CXXFLAGS, LDFLAGS) as a list, in `out`.
function(intro_dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            CC=${CMAKE_C_COMPILER} ${INTRO_DPKG_ARCHITECTURE_PROGRAM} -t ${CMAKE_LIBRARY_ARCHITECTURE}
            -c ${INTRO_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (INTRO_DPKG_BUILDFLAGS=OFF builds without)")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

intro_dpkg_buildflags(CPPFLAGS cppflags)
intro_dpkg_buildflags(CFLAGS cflags)
intro_dpkg_buildflags(CXXFLAGS cxxflags)
intro_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} "$<$<COMPILE_LANGUAGE:C>:${cflags}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>")
add_link_options(${ldflags})
string(JOIN " " shown ${cppflags} ${cxxflags} ${ldflags})
message(STATUS "Debian's build flags for ${CMAKE_LIBRARY_ARCHITECTURE}: ${shown}")
