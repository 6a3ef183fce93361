# The engine's matrix solvers and numerical integral next to the same work in Eigen.
# Eigen is used by this benchmark only, never by the product.
find_package(Eigen3 3.3 REQUIRED NO_MODULE)
add_executable(bench_numerics NumericsBench.cpp)
target_link_libraries(bench_numerics PRIVATE tovrika_calc_engine_core benchmark::benchmark Eigen3::Eigen)
