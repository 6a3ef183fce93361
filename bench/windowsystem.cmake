# The window list of the X11 backend with 40 client windows, on a private Xvfb with openbox.
if(TARGET tovrika_x11_session)
  add_executable(bench_window_list ${CMAKE_CURRENT_SOURCE_DIR}/WindowListBench.cpp)
  target_link_libraries(bench_window_list PRIVATE tovrika_x11_session tovrika_platform_x11 benchmark::benchmark)
endif()

# Opening the hover preview panel with ten cached window images (one frame's budget); with the X11
# session, reading a covered window through Composite and the idle cost of 100 watched windows.
add_executable(bench_window_previews ${CMAKE_CURRENT_SOURCE_DIR}/WindowPreviewBench.cpp)
target_link_libraries(bench_window_previews PRIVATE tovrika_windows tovrika_app_core benchmark::benchmark)
if(TARGET tovrika_x11_session)
  target_link_libraries(bench_window_previews PRIVATE tovrika_x11_session tovrika_platform_x11)
  target_compile_definitions(bench_window_previews PRIVATE TOVRIKA_BENCH_X11=1)
endif()

# The desktop model's cost per window-manager event.
add_executable(bench_desktop_model ${CMAKE_CURRENT_SOURCE_DIR}/DesktopModelBench.cpp)
target_link_libraries(bench_desktop_model PRIVATE tovrika_platform_x11 benchmark::benchmark)
