# The bar's row rebuild with 30 running applications and one window-guard tick.
add_executable(bench_taskbar ${CMAKE_CURRENT_SOURCE_DIR}/TaskbarBench.cpp)
target_link_libraries(bench_taskbar PRIVATE tovrika_taskbar tovrika_app_core benchmark::benchmark)
target_include_directories(bench_taskbar PRIVATE ${PROJECT_SOURCE_DIR}/tests)
