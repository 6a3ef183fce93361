# The tray's rebuild with menu-bar applications and other programs' status items.
add_executable(bench_tray ${CMAKE_CURRENT_SOURCE_DIR}/TrayBench.cpp)
target_link_libraries(bench_tray PRIVATE tovrika_taskbar tovrika_app_core benchmark::benchmark)
target_include_directories(bench_tray PRIVATE ${PROJECT_SOURCE_DIR}/tests)
