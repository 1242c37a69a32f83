# Warning set used by every target of the project.
function(albumcraft_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Sources of a folder (not recursive into listed sub-folders that are libraries of their own).
function(albumcraft_glob out dir)
  file(GLOB _s CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_s} PARENT_SCOPE)
endfunction()
