// Every request a web app's page makes passes the content rules before it goes out.
#include "webapp/WebAppContentRules.h"

#include <benchmark/benchmark.h>

using namespace tovrika;

static void BM_RuleCheckPassingRequest(benchmark::State& state) {
    const auto rules = ContentRules::compile(ContentRules::builtInJson());
    const QUrl url("https://mail.example.org/static/js/app.bundle.min.js?v=20261214&lang=ru");
    for (auto _ : state)
        benchmark::DoNotOptimize(rules->blocks(url));
}
BENCHMARK(BM_RuleCheckPassingRequest);

static void BM_RuleCheckBlockedRequest(benchmark::State& state) {
    const auto rules = ContentRules::compile(ContentRules::builtInJson());
    // Matched by the last block rule: the worst case of a blocked request.
    const QUrl url("https://static.hotjar.com/c/hotjar-123.js?sv=6");
    for (auto _ : state)
        benchmark::DoNotOptimize(rules->blocks(url));
}
BENCHMARK(BM_RuleCheckBlockedRequest);

static void BM_CompileBuiltInRules(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ContentRules::compile(ContentRules::builtInJson()));
}
BENCHMARK(BM_CompileBuiltInRules);

BENCHMARK_MAIN();
