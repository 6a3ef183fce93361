# Precompiled headers (GCC): the system headers nearly every file includes (Qt, GoogleTest, the
# standard library). Project headers stay out, so editing one rebuilds no more than before and
# ccache hits from a checkout in another folder. Each kind of target reuses one header, built once
# by a small donor target whose compile flags match its users'. Off by default: with -O2 -g the
# headers are 160-210 MB and reading one costs a file about what it saves (a small library file
# went from 0.3 s to 5 s of processor time, a test file stayed at about 17 s).
option(TOVRIKA_PCH "Precompile the common system headers (GCC only)" OFF)
set(TOVRIKA_USE_PCH OFF)
if(TOVRIKA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TOVRIKA_USE_PCH ON)
endif()

set(TOVRIKA_PCH_CORE_HEADERS
  <QByteArray> <QDir> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QPointer> <QSet> <QString>
  <QStringList> <QVariant> <QVariantMap>
  <algorithm> <array> <cmath> <functional> <map> <memory> <mutex> <optional> <set> <vector>)
set(TOVRIKA_PCH_WIDGETS_HEADERS ${TOVRIKA_PCH_CORE_HEADERS}
  <QApplication> <QColor> <QImage> <QPainter> <QWidget>)
set(TOVRIKA_PCH_TEST_HEADERS ${TOVRIKA_PCH_CORE_HEADERS} <gtest/gtest.h>)
set(TOVRIKA_PCH_TEST_GUI_HEADERS ${TOVRIKA_PCH_WIDGETS_HEADERS} <gtest/gtest.h>)

# tovrika_pch_donor(name HEADERS ... LIBS ...): an object library that only builds the header.
function(tovrika_pch_donor name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "HEADERS;LIBS")
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PchDonor.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The donors are made on first use, so a build without tests makes no test donor.
function(tovrika_reuse_pch target donor)
  if(NOT TOVRIKA_USE_PCH)
    return()
  endif()
  if(NOT TARGET ${donor})
    if(donor STREQUAL "tovrika_pch_core")
      tovrika_pch_donor(${donor} HEADERS ${TOVRIKA_PCH_CORE_HEADERS} LIBS Qt6::Core)
    elseif(donor STREQUAL "tovrika_pch_widgets")
      tovrika_pch_donor(${donor} HEADERS ${TOVRIKA_PCH_WIDGETS_HEADERS} LIBS Qt6::Widgets)
    elseif(donor STREQUAL "tovrika_pch_test")
      tovrika_pch_donor(${donor} HEADERS ${TOVRIKA_PCH_TEST_HEADERS} LIBS Qt6::Core GTest::gtest)
    elseif(donor STREQUAL "tovrika_pch_test_gui")
      tovrika_pch_donor(${donor} HEADERS ${TOVRIKA_PCH_TEST_GUI_HEADERS} LIBS Qt6::Widgets GTest::gtest)
    else()
      message(FATAL_ERROR "no precompiled-header donor ${donor}")
    endif()
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
endfunction()
