set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
# The Qt Widgets include folder: the layer check (cmake/LayerCheck.cmake and
# its test) tells widget headers by their names.
get_target_property(_qt_widgets_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
set(ALBUMCRAFT_QT_WIDGETS_DIR "")
foreach(_d ${_qt_widgets_dirs})
  if(_d MATCHES "/QtWidgets$")
    set(ALBUMCRAFT_QT_WIDGETS_DIR ${_d})
  endif()
endforeach()
if(NOT ALBUMCRAFT_QT_WIDGETS_DIR)
  message(FATAL_ERROR "layer check: the Qt Widgets include folder was not found")
endif()

find_package(PkgConfig REQUIRED)
find_package(spdlog REQUIRED)
# pugixml is linked statically (pugixml::static) by everything that uses it:
# the readers call its small accessors for every attribute of a file, and
# calls inside the program are direct, not through the shared library's tables.
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
find_package(JPEG REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(ALBUMCRAFT_OPENCV)
  find_package(OpenCV QUIET COMPONENTS core imgproc objdetect)
  if(NOT OpenCV_FOUND)
    message(STATUS "OpenCV not found: the face-colour check is left out")
    set(ALBUMCRAFT_OPENCV OFF)
  endif()
endif()
# libUEMF: EMF record structures and record size checks (C library with C++ guards).
find_path(UEMF_INCLUDE_DIR uemf.h REQUIRED)
find_library(UEMF_LIBRARY uemf REQUIRED)
# libEMF: an independent EMF writer with a GDI-like API, used by the tests to make fixtures.
find_library(LIBEMF_LIBRARY EMF)
