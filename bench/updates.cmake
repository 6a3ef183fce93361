find_package(ZLIB REQUIRED)
add_executable(bench_updates UpdatesBench.cpp)
target_link_libraries(bench_updates PRIVATE tovrika_updates_core benchmark::benchmark ZLIB::ZLIB)
target_include_directories(bench_updates PRIVATE ${PROJECT_SOURCE_DIR}/tests)
