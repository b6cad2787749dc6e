/*
 * Constructs the form as a bare QWidget that belongs to `parent`.
 */
#include "ui/main_form.h"

namespace trelisca {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {}

}  // namespace trelisca
