# The interpreter, its expressions, the function compiler, the complex evaluator and the dispatch
# of the numeric built-ins.
list(APPEND ENGINE_CORE_SOURCES
  BuiltinAnswer.h
  BuiltinContext.cpp BuiltinContext.h
  BuiltinTable.cpp BuiltinTable.h
  Complex.cpp Complex.h
  ComplexEvaluator.cpp ComplexEvaluator.h
  EvalResult.h
  FunctionCompiler.cpp FunctionCompiler.h
  NumberText.cpp NumberText.h
  ScriptEvaluator.cpp ScriptEvaluator.h
  ScriptResult.h
)
