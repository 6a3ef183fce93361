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
