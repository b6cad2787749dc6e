// A click on "Calcola" until the result is in Edit2, through the window
// class on the offscreen platform: parsing, summing, formatting and the
// field update together.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/window_bench_main.h"

namespace {

using trelisca::bench::form;

void ComputeAction(benchmark::State& state) {
    form->Edit1->setText(QString::number(state.range(0)));
    for (auto _ : state) {
        form->Button1->click();
        benchmark::DoNotOptimize(form->Edit2->text().size());
    }
    if (form->Edit2->isHidden() || form->Edit2->text().isEmpty()) state.SkipWithError("no result was shown");
    state.SetLabel(form->Edit2->text().toStdString());
}
BENCHMARK(ComputeAction)->Arg(30000)->Arg(1000000)->Arg(2147483647)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return trelisca::bench::RunWindowBenchmarks(argc, argv); }
