// The window's cost with a long text in Edit1, through the window class on
// the offscreen platform: a click on "Calcola" for zeros then 5, one repaint
// of the focused field (what every caret blink costs), and putting the text
// into the field. None of them may grow with text the field cannot show.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include "bench/window_bench_main.h"

namespace {

using trelisca::bench::form;

QString ZerosThenFive(std::int64_t length) {
    QString text(static_cast<qsizetype>(length - 1), u'0');
    text.append(u'5');
    return text;
}

void ComputeActionOnLongText(benchmark::State& state) {
    form->Edit1->setText(ZerosThenFive(state.range(0)));
    for (auto _ : state) {
        form->Button1->click();
        QApplication::processEvents();
    }
    if (form->Edit2->text() != QStringLiteral("1.787")) state.SkipWithError("no result was shown");
}
BENCHMARK(ComputeActionOnLongText)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void Edit1RepaintWithLongText(benchmark::State& state) {
    form->Edit1->setText(ZerosThenFive(state.range(0)));
    form->Edit1->setFocus();
    for (auto _ : state) {
        form->Edit1->repaint();
    }
}
BENCHMARK(Edit1RepaintWithLongText)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// One second of the event loop with the caret blinking in Edit1; the CPU
// column is the processor time that second costs.
void IdleSecondWithLongText(benchmark::State& state) {
    form->Edit1->setText(ZerosThenFive(state.range(0)));
    form->activateWindow();
    form->Edit1->setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!form->Edit1->hasFocus()) state.SkipWithError("Edit1 lost the focus");
}
BENCHMARK(IdleSecondWithLongText)->Arg(1000)->Arg(1000000)->Arg(10000000)->Iterations(2)->Unit(benchmark::kMillisecond);

void Edit1SetLongText(benchmark::State& state) {
    const QString text = ZerosThenFive(state.range(0));
    for (auto _ : state) {
        form->Edit1->setText(text);
        state.PauseTiming();
        form->Edit1->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(Edit1SetLongText)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return trelisca::bench::RunWindowBenchmarks(argc, argv); }
