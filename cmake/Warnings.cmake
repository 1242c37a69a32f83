# Warning set used by every target of the project.
function(albumcraft_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Sources of a folder (not recursive into listed sub-folders that are libraries of their own).
function(albumcraft_glob out dir)
  file(GLOB _s CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_s} PARENT_SCOPE)
endfunction()

# One folder of a library that spans several folders: an OBJECT library whose
# objects go into `lib`. Link dependencies that only this folder needs are set
# on `name` (PRIVATE) and repeated as PRIVATE on `lib`, so they never leak to
# the library's users' compile lines.
function(albumcraft_folder lib name dir)
  albumcraft_glob(_src ${dir})
  add_library(${name} OBJECT ${_src})
  albumcraft_warnings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_sources(${lib} PRIVATE $<TARGET_OBJECTS:${name}>)
endfunction()
