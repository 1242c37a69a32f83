# Every header compiles on its own. A header whose own source file (X.cpp
# beside X.h) starts with `#include "folder/X.h"` as its first directive is
# proven by that source, which the default build compiles anyway; every other
# header gets one generated source that includes only that header, compiled
# into an object library that is part of the default build. So each header is
# compiled alone exactly once, and a source that stops including its own
# header first brings its header back into this list by itself.
file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/services/*.h ${CMAKE_SOURCE_DIR}/model/*.h
  ${CMAKE_SOURCE_DIR}/editor/*.h ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/keepsake/*.h
  ${CMAKE_SOURCE_DIR}/panels/*.h ${CMAKE_SOURCE_DIR}/photos/*.h ${CMAKE_SOURCE_DIR}/preview/*.h
  ${CMAKE_SOURCE_DIR}/order/*.h ${CMAKE_SOURCE_DIR}/composition/*.h ${CMAKE_SOURCE_DIR}/retoucher/*.h
  ${CMAKE_SOURCE_DIR}/clipshelf/*.h)

# True when <header>'s own source includes it before any other directive.
function(albumcraft_header_proven_by_source header out)
  set(${out} FALSE PARENT_SCOPE)
  string(REGEX REPLACE "\\.h$" ".cpp" _cpp "${header}")
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_cpp})
    return()
  endif()
  # The source is a configure dependency: editing its first lines re-decides.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_cpp})
  file(STRINGS ${CMAKE_SOURCE_DIR}/${_cpp} _first REGEX "^[ \t]*#" LIMIT_COUNT 1)
  if(_first MATCHES "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\"" AND CMAKE_MATCH_1 STREQUAL header)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(_sources)
set(_proven 0)
foreach(h ${_headers})
  albumcraft_header_proven_by_source(${h} _by_source)
  if(_by_source)
    math(EXPR _proven "${_proven} + 1")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${h}" _id)
  set(_src ${CMAKE_BINARY_DIR}/header_check/${_id}.cpp)
  set(_text "#include \"${h}\"\n")
  if(EXISTS ${_src})
    file(READ ${_src} _old)
  else()
    set(_old "")
  endif()
  if(NOT _old STREQUAL _text)
    file(WRITE ${_src} "${_text}")
  endif()
  list(APPEND _sources ${_src})
endforeach()
list(LENGTH _sources _alone)
message(STATUS "header check: ${_proven} headers proven by their own source, ${_alone} compiled alone")
add_library(albumcraft_header_check OBJECT ${_sources})
set_target_properties(albumcraft_header_check PROPERTIES AUTOMOC OFF)
target_include_directories(albumcraft_header_check PRIVATE ${CMAKE_SOURCE_DIR} ${UEMF_INCLUDE_DIR})
# Include folders and definitions of every library, through its usage
# requirements (an object library links nothing).
foreach(lib albumcraft_platform albumcraft_services albumcraft_model albumcraft_emf albumcraft_ui
            albumcraft_skin albumcraft_richedit albumcraft_shell albumcraft_keepsake albumcraft_panels albumcraft_preview albumcraft_editor albumcraft_order)
  if(TARGET ${lib})
    target_link_libraries(albumcraft_header_check PRIVATE ${lib})
  endif()
endforeach()
target_link_libraries(albumcraft_header_check PRIVATE Qt6::Widgets pugixml::static)
