#include "ui/application_frame.h"
#include "ui/main_form.h"
#include "ui/start_up.h"

int main(int argc, char** argv) {
    trelisca::RunProgram(argc, argv, [] { trelisca::CreateMainForm(trelisca::Form1); });
}
