# Debian's build flags for the package build: the compiler and linker flags
# that dpkg-buildflags gives with every hardening feature on (stack
# protector, _FORTIFY_SOURCE, read-only relocations, immediate binding, PIE),
# added to trelisca_project_options. DEB_BUILD_MAINT_OPTIONS and
# DEB_BUILD_OPTIONS from the environment still apply; without a hardening
# choice there, all of it is switched on.
if(NOT TRELISCA_DEBIAN_BUILD_FLAGS)
  return()
endif()

find_program(TRELISCA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
if(NOT maint_options MATCHES "hardening=")
  string(STRIP "${maint_options} hardening=+all" maint_options)
endif()

function(trelisca_debian_flags variable result)
  # Run from the source directory, so that the file-name mapping that the
  # flags carry maps the source tree to ".".
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
            ${TRELISCA_DPKG_BUILDFLAGS} --get ${variable}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

trelisca_debian_flags(CPPFLAGS cppflags)
trelisca_debian_flags(CXXFLAGS cxxflags)
trelisca_debian_flags(LDFLAGS ldflags)
target_compile_options(trelisca_project_options INTERFACE ${cppflags} ${cxxflags})
# The build tree lies elsewhere than the sources: map it too, so that the
# program's bytes do not depend on where it was built.
target_compile_options(trelisca_project_options INTERFACE
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
target_link_options(trelisca_project_options INTERFACE ${ldflags})
message(STATUS "Debian build flags: ${cppflags} ${cxxflags}; link: ${ldflags}")
