include(${CMAKE_CURRENT_LIST_DIR}/LinkGraph.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# tovrika_library(name SOURCES ... [PUBLIC libs...] [PRIVATE libs...]): one static library.
# A library links PRIVATE unless one of its public headers includes the other library's headers.
# Where it sits in the graph is fixed in cmake/Layers.cmake.
function(tovrika_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;PUBLIC;PRIVATE;LIBS")
  if(ARG_LIBS)
    message(FATAL_ERROR "tovrika_library(${name}): LIBS is gone; list each library under PUBLIC or PRIVATE")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tovrika_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  if("Qt6::Widgets" IN_LIST ARG_PUBLIC OR "Qt6::Widgets" IN_LIST ARG_PRIVATE)
    tovrika_reuse_pch(${name} tovrika_pch_widgets)
  else()
    tovrika_reuse_pch(${name} tovrika_pch_core)
  endif()
endfunction()

# tovrika_test(name SOURCES ... LIBS ... [GUI] [LABELS ...] [PROCESS_TESTS filter] [TIMEOUT seconds]):
# one test executable per library. GUI links the QApplication main (offscreen); without it the
# QCoreApplication main is used. Every test carries labels: LABELS if given, otherwise "gui" with
# GUI and "unit" without; the tests matching the GoogleTest filter PROCESS_TESTS (they start real
# executables) carry "process" instead. TIMEOUT (default 60 s) applies to each test.
function(tovrika_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "GUI" "PROCESS_TESTS;TIMEOUT" "SOURCES;LIBS;LABELS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tovrika_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE tovrika_test_main_gui)
    set(labels gui)
  else()
    target_link_libraries(${name} PRIVATE tovrika_test_main_core)
    set(labels unit)
  endif()
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  foreach(label IN LISTS labels)
    if(NOT label IN_LIST TOVRIKA_TEST_LABELS)
      message(FATAL_ERROR "tovrika_test(${name}): label ${label} is not one of ${TOVRIKA_TEST_LABELS}")
    endif()
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovrika_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The test code itself is compiled lightly (about half the compile time of -O2 -g for the
  # GoogleTest-heavy files); the libraries under test keep the build's own flags.
  target_compile_options(${name} PRIVATE -O1 -g0)
  if(ARG_GUI)
    tovrika_reuse_pch(${name} tovrika_pch_test_gui)
  else()
    tovrika_reuse_pch(${name} tovrika_pch_test)
  endif()
  set(filter "")
  if(ARG_PROCESS_TESTS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_PROCESS_TESTS}"
                         TEST_LIST ${name}_PROCESS_TESTS PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    set(filter "-${ARG_PROCESS_TESTS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
                       TEST_LIST ${name}_TESTS PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Labels go on after discovery: a list value does not survive the way through PROPERTIES.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_file} "
foreach(test IN LISTS ${name}_TESTS)
  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")
endforeach()
foreach(test IN LISTS ${name}_PROCESS_TESTS)
  set_tests_properties(\"\${test}\" PROPERTIES LABELS process)
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()
set(TOVRIKA_TEST_LABELS unit gui process x11)

# Lays out the bundles the executable runs in:
# <Name>.app/Contents/{Info.plist,MacOS/<Name>,PlugIns/libtovrika_web.so,Resources}.
set(TOVRIKA_BUNDLES_DIR ${CMAKE_BINARY_DIR}/bundles)
function(tovrika_bundles target)
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
  set(ts_files ${PROJECT_SOURCE_DIR}/Resources/translations/tovrika_ru.ts)
  set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/translations)
  qt_add_lrelease(${target} TS_FILES ${ts_files} QM_FILES_OUTPUT_VARIABLE qm_files)
  file(GLOB sound_files ${PROJECT_SOURCE_DIR}/Resources/sounds/*.wav)
  set(bundles "Tovrika|Tovrika|com.kolbar.tovrika|suite"
              "Quorrin|Quorrin|com.kolbar.quorrin|switcher"
              "Ostrevan Calculator|Ostrevan Calculator|com.kolbar.ostrevan-calculator|calculator")
  set(resource_copies)
  set(plugin_copies)
  foreach(entry IN LISTS bundles)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 BUNDLE_NAME)
    list(GET parts 1 BUNDLE_EXECUTABLE)
    list(GET parts 2 BUNDLE_IDENTIFIER)
    list(GET parts 3 BUNDLE_KIND)
    set(BUNDLE_VERSION ${PROJECT_VERSION})
    set(contents "${TOVRIKA_BUNDLES_DIR}/${BUNDLE_NAME}.app/Contents")
    configure_file(${PROJECT_SOURCE_DIR}/Resources/bundles/Info-${BUNDLE_KIND}.plist.in
                   "${contents}/Info.plist" @ONLY)
    file(MAKE_DIRECTORY "${contents}/MacOS" "${contents}/Resources" "${contents}/Resources/sounds" "${contents}/PlugIns")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> "${contents}/MacOS/${BUNDLE_EXECUTABLE}"
      VERBATIM)
    list(APPEND plugin_copies "${contents}/PlugIns/libtovrika_web.so")
    list(APPEND resource_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qm_files} "${contents}/Resources/")
    list(APPEND resource_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sound_files} "${contents}/Resources/sounds/")
  endforeach()
  # The plugin follows its own relinking, not the executable's.
  set(plugin_commands)
  foreach(copy IN LISTS plugin_copies)
    list(APPEND plugin_commands COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tovrika_web> "${copy}")
  endforeach()
  add_custom_command(OUTPUT ${plugin_copies} ${plugin_commands} DEPENDS tovrika_web VERBATIM)
  add_custom_target(${target}_bundle_plugin ALL DEPENDS ${plugin_copies})
  add_dependencies(${target} ${target}_bundle_plugin)
  # Resources follow their own sources, not the executable's relinking.
  set(stamp ${CMAKE_BINARY_DIR}/translations/bundle-resources.stamp)
  add_custom_command(OUTPUT ${stamp} ${resource_copies}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${qm_files} ${sound_files} VERBATIM)
  add_custom_target(${target}_bundle_resources ALL DEPENDS ${stamp})
  add_dependencies(${target} ${target}_bundle_resources)
endfunction()

# tovrika_api(name HEADERS ... [LIBS ...]): the header-only provider interfaces a subsystem offers
# the others. It links nothing above the platform, so any library may link any of them.
function(tovrika_api name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} INTERFACE ${ARG_HEADERS})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} INTERFACE Qt6::Core ${ARG_LIBS})
endfunction()
