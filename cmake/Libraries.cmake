# One folder under src/, one library. A library's headers are reached as
# "FOLDER/header.h" only by the targets that link it: each library has an
# include root of its own in the build tree, holding one link named FOLDER to
# its source folder, and no target sees src/ as a whole. So a target that
# includes a library's header without linking it fails to build, and
# target_link_libraries says all there is about who uses whom.
function(tesmo_add_library name folder)
  add_library(${name} STATIC ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# The Qt-free libraries: no moc, uic or rcc.
function(tesmo_without_qt_tools target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()
