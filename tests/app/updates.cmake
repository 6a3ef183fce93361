# Updates, feedback and help: the window-free core headless, the windows offscreen.
set(TOVRIKA_UPDATES_TEST_SUPPORT
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.h ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdatesFixture.h)

tovrika_test(tovrika_updates_core_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateFeedTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FeedbackClientTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/UpdateManagerTest.cpp ${TOVRIKA_UPDATES_TEST_SUPPORT}
  LIBS tovrika_updates_core Qt6::Network
)

tovrika_test(tovrika_updates_tests GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateWindowsTest.cpp ${TOVRIKA_UPDATES_TEST_SUPPORT}
  LIBS tovrika_updates Qt6::Network
)
add_dependencies(tovrika_updates_tests tovrika) # the Russian table laid out in the bundles

# The bundle executable the install tests pack into their update archives.
find_package(ZLIB REQUIRED)
add_executable(tovrika_update_fake_app ${CMAKE_CURRENT_LIST_DIR}/UpdateFakeApp.cpp)
target_link_libraries(tovrika_update_fake_app PRIVATE tovrika_updates_core)
tovrika_test(tovrika_update_install_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateInstallTest.cpp ${TOVRIKA_UPDATES_TEST_SUPPORT}
  LIBS tovrika_updates_core Qt6::Network ZLIB::ZLIB
  LABELS process
  TIMEOUT 300
)
target_compile_definitions(tovrika_update_install_tests PRIVATE
  TOVRIKA_UPDATE_FAKE_APP="$<TARGET_FILE:tovrika_update_fake_app>")
add_dependencies(tovrika_update_install_tests tovrika_update_fake_app)
