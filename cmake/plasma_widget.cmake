# Which Plasma widget is installed: Plasma 5 and 6 load widgets
# that cannot be one package (both load contents/ui/main.qml first), so the
# package carries the one of its distribution's Plasma: 5 up to Debian 12.
cmake_host_system_information(RESULT QUILLBAR_DISTRIBUTION QUERY DISTRIB_ID)
cmake_host_system_information(RESULT QUILLBAR_DISTRIBUTION_VERSION QUERY DISTRIB_VERSION_ID)
set(QUILLBAR_DEFAULT_PLASMA_WIDGET 6)
if(QUILLBAR_DISTRIBUTION STREQUAL "debian" AND QUILLBAR_DISTRIBUTION_VERSION MATCHES "^[0-9]+$"
   AND QUILLBAR_DISTRIBUTION_VERSION LESS_EQUAL 12)
  set(QUILLBAR_DEFAULT_PLASMA_WIDGET 5)
endif()
set(QUILLBAR_PLASMA_WIDGET ${QUILLBAR_DEFAULT_PLASMA_WIDGET}
    CACHE STRING "The Plasma widget to install: 5 or 6, for that major version of Plasma")
set_property(CACHE QUILLBAR_PLASMA_WIDGET PROPERTY STRINGS 5 6)
if(NOT QUILLBAR_PLASMA_WIDGET MATCHES "^[56]$")
  message(FATAL_ERROR "QUILLBAR_PLASMA_WIDGET is ${QUILLBAR_PLASMA_WIDGET}; it must be 5 or 6")
endif()

# Plasma 6's widget reaches the session bus through a QML module of ours
# (src/plasma_widget), built with Qt 6 (qt6-declarative-dev); without Qt 6
# no Plasma 6 widget is installed.
if(QUILLBAR_PLASMA_WIDGET STREQUAL 6)
  find_package(Qt6 6.4 QUIET COMPONENTS Core DBus Qml)
  if(Qt6_FOUND)
    set(QUILLBAR_WIDGET_QML_DIR ${PROJECT_BINARY_DIR}/qml)
    add_subdirectory(src/plasma_widget)
  else()
    message(WARNING "Qt 6's QtDBus and QtQml were not found: the Plasma 6 widget is left out")
  endif()
endif()
