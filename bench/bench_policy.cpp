// The policy converter runs on the main thread when a document arrives: how long a frame takes
// for the shipped English policy and for the largest document the loader accepts (512 KiB of
// paragraphs and links).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/policy/PolicyDocument.h"

namespace {

std::string Shipped() {
    std::ifstream in(std::string(BAR_BENCH_SOURCE_ROOT) + "/assets/Policy/privacy_en.html");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Largest() {
    std::string html = "<html><head><title>Policy</title></head><body>";
    while (html.size() < 512 * 1024 - 200)
        html += "<p>We keep very little &amp; say so: <a href=\"/more\">more</a>, <b>bold</b> words.</p>\n";
    return html + "</body></html>";
}

void Convert(benchmark::State& state, const std::string& html) {
    PolicyPopup::ConvertOptions o;
    o.baseUrl = "https://policy.test/en.html";
    for (auto _ : state) benchmark::DoNotOptimize(PolicyPopup::ConvertHtml(html, o));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}

void BM_ConvertShippedPolicy(benchmark::State& state) {
    Convert(state, Shipped());
}
void BM_ConvertLargestPolicy(benchmark::State& state) {
    Convert(state, Largest());
}
BENCHMARK(BM_ConvertShippedPolicy);
BENCHMARK(BM_ConvertLargestPolicy)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
