# Every header compiles on its own: one generated source per header that
# includes only that header, compiled into an object library that is part of
# the default build.
file(GLOB_RECURSE _headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/services/*.h ${CMAKE_SOURCE_DIR}/model/*.h
  ${CMAKE_SOURCE_DIR}/editor/*.h ${CMAKE_SOURCE_DIR}/ui/*.h ${CMAKE_SOURCE_DIR}/keepsake/*.h
  ${CMAKE_SOURCE_DIR}/panels/*.h ${CMAKE_SOURCE_DIR}/photos/*.h ${CMAKE_SOURCE_DIR}/preview/*.h
  ${CMAKE_SOURCE_DIR}/order/*.h ${CMAKE_SOURCE_DIR}/retoucher/*.h ${CMAKE_SOURCE_DIR}/clipshelf/*.h)
set(_sources)
foreach(h ${_headers})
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
