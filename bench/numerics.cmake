# The engine's matrix solvers and numerical integral next to the same work in Eigen.
# Eigen is used by this benchmark only, never by the product.
find_package(Eigen3 3.3 NO_MODULE QUIET)
if(TARGET Eigen3::Eigen)
  add_executable(bench_numerics NumericsBench.cpp)
  target_link_libraries(bench_numerics PRIVATE tovrika_calc_engine benchmark::benchmark Eigen3::Eigen)
endif()
