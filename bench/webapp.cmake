# The web app's content rules: the check every outgoing request passes, and compiling the list.
add_executable(bench_webapp WebAppBench.cpp)
target_link_libraries(bench_webapp PRIVATE tovrika_webapp_core benchmark::benchmark)
