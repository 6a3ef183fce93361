# The resident suite left idle on a private X server: a driver script (make bench-idle) and the
# plain client it opens windows with. Not a bench_* program, since one run takes minutes.
if(TARGET tovrika_platform_x11)
  add_executable(tovrika_idle_client ${CMAKE_CURRENT_SOURCE_DIR}/idle/IdleClient.cpp)
  target_link_libraries(tovrika_idle_client PRIVATE PkgConfig::XCB_X11)
  # Start-up to the first mapped window, for bench/scripts/role-footprint.sh.
  add_executable(tovrika_first_window ${CMAKE_CURRENT_SOURCE_DIR}/idle/FirstWindow.cpp)
  target_link_libraries(tovrika_first_window PRIVATE PkgConfig::XCB_X11)
endif()
