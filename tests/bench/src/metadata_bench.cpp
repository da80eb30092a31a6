// Reading metadata blocks of many keys, each written twice; the reported
// complexity should stay linear in the number of keys.
#include "DocConvert.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string repeatedKeys(int64_t a_keys)
{
    std::string block;
    for (int round = 0; round < 2; ++round)
        for (int64_t i = 0; i < a_keys; ++i)
            block += "Key" + std::to_string(i) + ": value " + std::to_string(round) + "\n";
    return block + "\nBody\n";
}

void BM_RepeatedKeys(benchmark::State& a_state)
{
    const std::string text = repeatedKeys(a_state.range(0));
    for (auto _ : a_state) {
        DocConvert::MetaData store;
        benchmark::DoNotOptimize(DocConvert::ExtractMetadataValues(text.size(), text.data(), store));
    }
    a_state.SetComplexityN(a_state.range(0));
}

// The driver keeps the entries of its first source, so a second block of the
// same keys meets a full store.
void BM_RepeatedKeysIntoAFullStore(benchmark::State& a_state)
{
    const std::string text = repeatedKeys(a_state.range(0));
    DocConvert::MetaData full;
    DocConvert::ExtractMetadataValues(text.size(), text.data(), full);
    for (auto _ : a_state) {
        DocConvert::MetaData store = full;
        benchmark::DoNotOptimize(DocConvert::ExtractMetadataValues(text.size(), text.data(), store));
    }
    a_state.SetComplexityN(a_state.range(0));
}

BENCHMARK(BM_RepeatedKeys)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RepeatedKeysIntoAFullStore)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
