// Throughput of SHA-256 over 64 KiB blocks (compare: openssl speed -evp sha256 -bytes 65536).
#include <benchmark/benchmark.h>

#include <vector>

#include "astronomy/ephemeris_file/sha256/sha256.hpp"

namespace {

// Hashes one 64 KiB buffer per iteration with the backend given as the benchmark argument, and
// reports bytes per second under that backend's label.
void BM_sha256(benchmark::State& state) {
  using namespace tellavor::astronomy;
  const auto backend = static_cast<Sha256Backend>(state.range(0));
  // Without this check the hasher would fall back to the portable code and its speed would be
  // reported under the "sha-extensions" label.
  if (backend == Sha256Backend::ShaExtensions && !sha256_extensions_available()) {
    state.SkipWithError("no SHA extensions");
    return;
  }
  std::vector<std::uint8_t> block(65536);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sha256(block, backend));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
  state.SetLabel(backend == Sha256Backend::Portable ? "portable" : "sha-extensions");
}
BENCHMARK(BM_sha256)
    ->Arg(static_cast<int>(tellavor::astronomy::Sha256Backend::ShaExtensions))
    ->Arg(static_cast<int>(tellavor::astronomy::Sha256Backend::Portable));

}  // namespace
