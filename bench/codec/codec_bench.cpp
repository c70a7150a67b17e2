// The "~" codec against OpenSSL's base64 on the same 48 KB, and RC4 against a textbook loop.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "core/tilde_codec.h"

namespace {

constexpr int kSize = 48 * 1024;

const std::vector<unsigned char>& Input() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(kSize);
    std::mt19937 rng(42);
    for (auto& x : b) x = static_cast<unsigned char>(1 + rng() % 255);  // no NUL: text-safe
    return b;
  }();
  return bytes;
}

void BM_TildeEncodeBytes(benchmark::State& state) {
  const auto& in = Input();
  std::vector<char> out((kSize + 2) / 3 * 4 + 8);
  for (auto _ : state) benchmark::DoNotOptimize(TildeEncodeBytes(out.data(), in.data(), kSize));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_OpenSslEncodeBlock(benchmark::State& state) {
  const auto& in = Input();
  std::vector<unsigned char> out((kSize + 2) / 3 * 4 + 8);
  for (auto _ : state) benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), in.data(), kSize));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_TildeDecodeBytes(benchmark::State& state) {
  const auto& in = Input();
  std::vector<char> text((kSize + 2) / 3 * 4 + 8);
  const int n = TildeEncodeBytes(text.data(), in.data(), kSize);
  std::vector<unsigned char> out(static_cast<size_t>(TildeDecodedSize(n)));
  for (auto _ : state) benchmark::DoNotOptimize(TildeDecodeBytes(out.data(), text.data(), n));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_OpenSslDecodeBlock(benchmark::State& state) {
  const auto& in = Input();
  std::vector<unsigned char> text((kSize + 2) / 3 * 4 + 8);
  const int n = EVP_EncodeBlock(text.data(), in.data(), kSize);
  std::vector<unsigned char> out(kSize + 8);
  for (auto _ : state) benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), n));
  state.SetBytesProcessed(state.iterations() * kSize);
}

// The string forms the program calls, with their allocations.
void BM_TildeEncodeString(benchmark::State& state) {
  const CUtf8String text(reinterpret_cast<const char*>(std::string(Input().begin(), Input().end()).c_str()));
  for (auto _ : state) benchmark::DoNotOptimize(TildeEncode(text));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_TildeDecodeString(benchmark::State& state) {
  const CUtf8String text(reinterpret_cast<const char*>(std::string(Input().begin(), Input().end()).c_str()));
  const CUtf8String encoded = TildeEncode(text);
  for (auto _ : state) benchmark::DoNotOptimize(TildeDecode(encoded));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Rc4Crypt(benchmark::State& state) {
  const auto& in = Input();
  std::vector<unsigned char> out(kSize);
  const unsigned char key[] = "benchmark key";
  Rc4State s;
  Rc4SetKey(&s, sizeof key - 1, key);
  for (auto _ : state) {
    Rc4Crypt(&s, kSize, in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

// The textbook loop: byte state, indices kept in the struct.
struct TextbookRc4 {
  unsigned char s[256];
  unsigned char i = 0, j = 0;
  TextbookRc4(const unsigned char* key, int len) {
    for (int k = 0; k < 256; ++k) s[k] = static_cast<unsigned char>(k);
    unsigned char jj = 0;
    for (int k = 0; k < 256; ++k) {
      jj = static_cast<unsigned char>(jj + s[k] + key[k % len]);
      std::swap(s[k], s[jj]);
    }
  }
  void Crypt(const unsigned char* in, unsigned char* out, int n) {
    for (int k = 0; k < n; ++k) {
      i = static_cast<unsigned char>(i + 1);
      j = static_cast<unsigned char>(j + s[i]);
      std::swap(s[i], s[j]);
      out[k] = in[k] ^ s[static_cast<unsigned char>(s[i] + s[j])];
    }
  }
};

void BM_TextbookRc4(benchmark::State& state) {
  const auto& in = Input();
  std::vector<unsigned char> out(kSize);
  const unsigned char key[] = "benchmark key";
  TextbookRc4 rc4(key, sizeof key - 1);
  for (auto _ : state) {
    rc4.Crypt(in.data(), out.data(), kSize);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}

using quilla::bench::Repeated;
BENCHMARK(BM_TildeEncodeBytes)->Apply(Repeated);
BENCHMARK(BM_OpenSslEncodeBlock)->Apply(Repeated);
BENCHMARK(BM_TildeDecodeBytes)->Apply(Repeated);
BENCHMARK(BM_OpenSslDecodeBlock)->Apply(Repeated);
BENCHMARK(BM_TildeEncodeString)->Apply(Repeated);
BENCHMARK(BM_TildeDecodeString)->Apply(Repeated);
BENCHMARK(BM_Rc4Crypt)->Apply(Repeated);
BENCHMARK(BM_TextbookRc4)->Apply(Repeated);

}  // namespace

int main(int argc, char** argv) {
  quilla::bench::KeepHeapPages();
  benchmark::Initialize(&argc, argv);
  quilla::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("encode vs EVP_EncodeBlock", "BM_TildeEncodeBytes", "BM_OpenSslEncodeBlock", 1.5);
  reporter.PrintRatio("decode vs EVP_DecodeBlock", "BM_TildeDecodeBytes", "BM_OpenSslDecodeBlock", 1.5);
  reporter.PrintRatio("TildeEncode vs EVP_Encode", "BM_TildeEncodeString", "BM_OpenSslEncodeBlock", 1.4);
  reporter.PrintRatio("TildeDecode vs EVP_Decode", "BM_TildeDecodeString", "BM_OpenSslDecodeBlock", 0.5);
  reporter.PrintRatio("Rc4Crypt vs textbook", "BM_Rc4Crypt", "BM_TextbookRc4", 1.0);
  benchmark::Shutdown();
  return 0;
}
