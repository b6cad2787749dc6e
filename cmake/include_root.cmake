# trelisca_export_folder(<target> <folder>): users of <target> may include
# "<folder>/..." and nothing else of the source tree. The include root they
# get is a directory of the build tree holding only a link to <folder>, so a
# library's users cannot reach the headers of the layers above it, the tests
# or the benchmarks by accident.
function(trelisca_export_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
