# tovrika_library(name SOURCES ... LIBS ...): one static library per Sources folder.
function(tovrika_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tovrika_test(name SOURCES ... LIBS ... [GUI] [LABELS ...]): one test executable per library.
# GUI links the QApplication main (offscreen); without it the QCoreApplication main is used.
function(tovrika_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE tovrika_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE tovrika_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovrika_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${ARG_LABELS}"
                         DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Lays out the bundles the executable runs in: <Name>.app/Contents/{Info.plist,MacOS/<Name>,Resources}.
set(TOVRIKA_BUNDLES_DIR ${CMAKE_BINARY_DIR}/bundles)
function(tovrika_bundles target)
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
  set(ts_files ${PROJECT_SOURCE_DIR}/Resources/translations/tovrika_ru.ts)
  set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${CMAKE_BINARY_DIR}/translations)
  qt_add_lrelease(${target} TS_FILES ${ts_files} QM_FILES_OUTPUT_VARIABLE qm_files)
  set(bundles "Tovrika|Tovrika|com.kolbar.tovrika|suite"
              "Quorrin|Quorrin|com.kolbar.quorrin|switcher"
              "Ostrevan Calculator|Ostrevan Calculator|com.kolbar.ostrevan-calculator|calculator")
  set(resource_copies)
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
    file(MAKE_DIRECTORY "${contents}/MacOS" "${contents}/Resources")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> "${contents}/MacOS/${BUNDLE_EXECUTABLE}"
      VERBATIM)
    list(APPEND resource_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qm_files} "${contents}/Resources/")
  endforeach()
  # Resources follow their own sources, not the executable's relinking.
  set(stamp ${CMAKE_BINARY_DIR}/translations/bundle-resources.stamp)
  add_custom_command(OUTPUT ${stamp} ${resource_copies}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${qm_files} VERBATIM)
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
