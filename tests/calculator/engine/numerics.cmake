list(APPEND ENGINE_NUMERIC_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/MatrixMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EigenSolverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewtonSolverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgExpressionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DistributionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericBuiltinsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericsReferenceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumericsReference.inc
)
