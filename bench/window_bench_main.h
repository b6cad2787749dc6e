// The main of the window benchmarks: the application object and one shown
// TForm1 (`form`), on the offscreen platform unless QT_QPA_PLATFORM names
// another, then every registered benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>

#include "ui/frame/application_object.h"
#include "ui/window/main_form.h"

namespace trelisca::bench {

inline TForm1* form = nullptr;

inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication* application = CreateApplication(qtArgc, argv);
    form = new TForm1;
    form->show();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete form;
    delete application;
    return 0;
}

}  // namespace trelisca::bench
