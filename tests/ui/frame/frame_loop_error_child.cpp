// Run as a test of its own: an error raised while the event loop runs but
// outside the delivery of any event (here a glib idle callback, as the
// toolkit's window-system code runs between events) shows the error box and
// the loop goes on. Exits 0 when the box showed "Out of memory." and the loop
// then ran on to a quit; 1 otherwise; 77 when the loop is not glib's.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include <QTimer>
#include <QWidget>

#include "ui/frame/application_frame.h"
#include "ui/frame/error_box.h"
#include "ui/frame/start_up.h"

using namespace trelisca;

namespace {

using IdleAdd = unsigned (*)(int (*)(void*), void*);

int boxes = 0;

int ThrowOutOfMemory(void*) { throw std::bad_alloc(); }

struct LoopForm : QWidget {
    LoopForm() {
        QTimer::singleShot(0, this, [] {
            const auto idleAdd = reinterpret_cast<IdleAdd>(dlsym(RTLD_DEFAULT, "g_idle_add"));
            if (!idleAdd) {
                std::puts("the event loop does not run on glib: nothing to call between events");
                std::_Exit(77);
            }
            idleAdd(ThrowOutOfMemory, nullptr);
            QTimer::singleShot(500, [] {
                if (boxes != 1) {
                    std::fprintf(stderr, "%d boxes shown, expected 1\n", boxes);
                    std::_Exit(1);
                }
                RequestQuit();
            });
        });
    }
};
LoopForm* loopForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
    SetErrorBoxPresenter([](const QString& caption, const QString& text) {
        std::printf("%s|%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        if (text == QStringLiteral("Out of memory.")) ++boxes;
    });
    RunProgram(argc, argv, [] { CreateMainForm(loopForm); });
}
