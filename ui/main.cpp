/*
 * Hands RunProgram a callback that creates the main window through Form1.
 */
#include "ui/frame/application_frame.h"
#include "ui/frame/start_up.h"
#include "ui/window/main_form.h"

int main(int argc, char** argv) {
    trelisca::RunProgram(argc, argv, [] { trelisca::CreateMainForm(trelisca::Form1); });
}
