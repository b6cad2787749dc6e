// main() for the frame's Qt tests: the application object is made the way
// start-up makes it, so the title and the error box caption are the real ones
// (derived from the test executable's name).
#pragma once

#include <QTest>

#include "ui/frame/application_object.h"

#define TRELISCA_FRAME_TEST_MAIN(TestClass)                                            \
    int main(int argc, char** argv) {                                                  \
        trelisca::TApplication* application = trelisca::CreateApplication(argc, argv); \
        TestClass test;                                                                \
        const int failures = QTest::qExec(&test, argc, argv);                          \
        delete application;                                                            \
        return failures;                                                               \
    }
