# The layer rules as a build target: scripts/layer_check.py reads every source
# and the link graph written below, and fails the build on an upward include,
# an include cycle between units, a function defined outside the unit that
# declares it, another unit's function declared bare in a .cpp, a widget
# header below ui/, or a library linking a higher layer or Qt Widgets below
# ui/.

# Every target of the source tree with its folder and what it links.
function(_albumcraft_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_s ${_subdirs})
    _albumcraft_collect_targets(${_s} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()
_albumcraft_collect_targets(${CMAKE_SOURCE_DIR} _all_targets)
set(_rows "")
foreach(_t ${_all_targets})
  get_target_property(_type ${_t} TYPE)
  if(_type STREQUAL "UTILITY" OR _type STREQUAL "INTERFACE_LIBRARY")
    continue()
  endif()
  # The folder of the target's first own source file (a library made of
  # other folders' objects has none: its CMake folder stands for it).
  get_target_property(_dir ${_t} SOURCE_DIR)
  get_target_property(_srcs ${_t} SOURCES)
  foreach(_s ${_srcs})
    if(_s MATCHES "\\.cpp$" AND NOT _s MATCHES "^\\$<")
      get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${_dir})
      if(_abs MATCHES "^${CMAKE_SOURCE_DIR}/")
        get_filename_component(_dir ${_abs} DIRECTORY)
        break()
      endif()
    endif()
  endforeach()
  get_target_property(_links ${_t} LINK_LIBRARIES)
  if(NOT _links)
    set(_links "")
  endif()
  get_target_property(_ilinks ${_t} INTERFACE_LINK_LIBRARIES)
  if(_ilinks)
    list(APPEND _links ${_ilinks})
  endif()
  string(APPEND _rows "${_t}\t${_dir}\t${_links}\n")
endforeach()
# Written as it stands (generator expressions unevaluated: the check unwraps
# $<LINK_ONLY:...>), and only when it changed, so the check reruns only then.
set(_links_file ${CMAKE_BINARY_DIR}/layer_links.txt)
set(_old_rows "")
if(EXISTS ${_links_file})
  file(READ ${_links_file} _old_rows)
endif()
if(NOT _old_rows STREQUAL _rows)
  file(WRITE ${_links_file} "${_rows}")
endif()

file(GLOB_RECURSE _layer_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/resources/*.h ${CMAKE_SOURCE_DIR}/resources/*.cpp
  ${CMAKE_SOURCE_DIR}/services/*.h ${CMAKE_SOURCE_DIR}/services/*.cpp
  ${CMAKE_SOURCE_DIR}/model/*.h ${CMAKE_SOURCE_DIR}/model/*.cpp
  ${CMAKE_SOURCE_DIR}/editor/*.h ${CMAKE_SOURCE_DIR}/editor/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/retoucher/*.h ${CMAKE_SOURCE_DIR}/retoucher/*.cpp
  ${CMAKE_SOURCE_DIR}/order/*.h ${CMAKE_SOURCE_DIR}/order/*.cpp
  ${CMAKE_SOURCE_DIR}/composition/*.h ${CMAKE_SOURCE_DIR}/composition/*.cpp
  ${CMAKE_SOURCE_DIR}/photos/*.h ${CMAKE_SOURCE_DIR}/photos/*.cpp
  ${CMAKE_SOURCE_DIR}/preview/*.h ${CMAKE_SOURCE_DIR}/preview/*.cpp
  ${CMAKE_SOURCE_DIR}/panels/*.h ${CMAKE_SOURCE_DIR}/panels/*.cpp
  ${CMAKE_SOURCE_DIR}/keepsake/*.h ${CMAKE_SOURCE_DIR}/keepsake/*.cpp
  ${CMAKE_SOURCE_DIR}/clipshelf/*.h ${CMAKE_SOURCE_DIR}/clipshelf/*.cpp
  ${CMAKE_SOURCE_DIR}/tools/*.h ${CMAKE_SOURCE_DIR}/tools/*.cpp)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/layer_check.stamp
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/layer_check.py
          --root ${CMAKE_SOURCE_DIR} --widgets ${ALBUMCRAFT_QT_WIDGETS_DIR}
          --links ${CMAKE_BINARY_DIR}/layer_links.txt --stamp ${CMAKE_BINARY_DIR}/layer_check.stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/layer_check.py ${CMAKE_BINARY_DIR}/layer_links.txt ${_layer_sources}
  COMMENT "Checking the layer rules"
  VERBATIM)
add_custom_target(albumcraft_layer_check ALL DEPENDS ${CMAKE_BINARY_DIR}/layer_check.stamp)
