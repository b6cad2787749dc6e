// What an edit of a long text in Edit1 costs, through the window class on the
// offscreen platform: a paste by Ctrl+V into the empty field, and deleting
// the whole text, up to the longest text the field takes (MaxFieldLength); a
// paste one character longer is refused at once. The toolkit's line layout
// of the whole text is the cost that grows; its peak memory shows in the
// process's high-water mark, reported after each size (sizes run upwards).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>

#include "bench/window_bench_main.h"
#include "ui/frame/error_box.h"
#include "ui/window/insertion_memory.h"

namespace {

using trelisca::bench::form;

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(form->Edit1, &press);
}

double PeakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void PasteIntoEdit1(benchmark::State& state) {
    QGuiApplication::clipboard()->setText(QString(static_cast<qsizetype>(state.range(0)), u'0'));
    form->Edit1->setFocus();
    for (auto _ : state) {
        // Setting the text also drops the undo records of the paste before.
        state.PauseTiming();
        form->Edit1->setText(QString());
        state.ResumeTiming();
        Press(Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }
    if (form->Edit1->text().size() != state.range(0)) state.SkipWithError("the paste was not taken");
    state.counters["peak_MB"] = PeakMegabytes();
    form->Edit1->setText(QString());
}
BENCHMARK(PasteIntoEdit1)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(trelisca::MaxFieldLength)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void DeleteAllOfEdit1(benchmark::State& state) {
    const QString text(static_cast<qsizetype>(state.range(0)), u'0');
    form->Edit1->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        form->Edit1->setText(text);
        form->Edit1->selectAll();
        state.ResumeTiming();
        Press(Qt::Key_Delete);
        QApplication::processEvents();
    }
    if (!form->Edit1->text().isEmpty()) state.SkipWithError("the text was not deleted");
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(DeleteAllOfEdit1)->Arg(1 << 20)->Arg(trelisca::MaxFieldLength)->Unit(benchmark::kMillisecond)->Iterations(3);

void RefusedPasteIntoEdit1(benchmark::State& state) {
    const trelisca::ErrorBoxPresenter previous = trelisca::SetErrorBoxPresenter([](const QString&, const QString&) {});
    QGuiApplication::clipboard()->setText(QString(trelisca::MaxFieldLength + 1, u'0'));
    form->Edit1->setText(QString());
    form->Edit1->setFocus();
    for (auto _ : state) {
        Press(Qt::Key_V, Qt::ControlModifier);
    }
    if (!form->Edit1->text().isEmpty()) state.SkipWithError("the paste was taken");
    trelisca::SetErrorBoxPresenter(previous);
}
BENCHMARK(RefusedPasteIntoEdit1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return trelisca::bench::RunWindowBenchmarks(argc, argv); }
