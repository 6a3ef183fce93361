# The layout switcher's key-down handler: a letter key and a word end with its decision.
add_executable(bench_keyboard KeyboardBench.cpp)
target_link_libraries(bench_keyboard PRIVATE tovrika_keyboard_core benchmark::benchmark)
