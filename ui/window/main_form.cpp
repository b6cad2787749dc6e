#include "ui/window/main_form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollBar>

#include "core/expected_loops.h"
#include "core/real6.h"
#include "text/format_fixed.h"
#include "text/parse_integer.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/application_title.h"
#include "ui/frame/task_entry_name.h"
#include "ui/frame/text_dpi.h"
#include "ui/window/cursors.h"
#include "ui/window/edit_field.h"
#include "ui/window/form1_accessibility.h"
#include "ui/window/form1_keyboard.h"
#include "ui/window/form1_layout.h"
#include "ui/window/form1_palette.h"
#include "ui/window/form1_scaling.h"

namespace trelisca {

namespace {

constexpr std::int32_t ResultPrecision = 12;
constexpr std::int32_t ResultDecimals = 3;

QFont ControlFont(const FontStyle& style, const ScaleRatio& ratio) {
    QFont font(QString::fromLatin1(FormFontFamily));
    font.setPixelSize(ratio.Apply(style.pixelHeight));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

// A label is as large as its text on one line; the ink of a slanted last
// glyph may reach past the advance, so the box takes that too.
QSize LabelTextSize(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const QSize line = metrics.size(Qt::TextSingleLine, text);
    return {std::max(line.width(), metrics.boundingRect(text).right() + 1), line.height()};
}

// The window's field that keeps each control of the table, by the control's
// name; one table per kind, so that a field always has its control's type.
template <typename Control>
struct FieldName {
    std::string_view name;
    Control* TForm1::*field;
};

// clang-format off
constexpr FieldName<QLabel> LabelFields[]{
    {"Label1", &TForm1::Label1}, {"Label2", &TForm1::Label2}, {"Label7", &TForm1::Label7},
    {"Label8", &TForm1::Label8}, {"Label3", &TForm1::Label3}, {"Label4", &TForm1::Label4},
};
constexpr FieldName<QLineEdit> EditFields[]{{"Edit1", &TForm1::Edit1}, {"Edit2", &TForm1::Edit2}};
constexpr FieldName<QPushButton> ButtonFields[]{{"Button1", &TForm1::Button1}, {"Button2", &TForm1::Button2}};
// clang-format on

// Stores `control` in the form's field of that name, if it has one.
template <typename Control, std::size_t Count>
Control* Keep(TForm1& form, const FieldName<Control> (&fields)[Count], std::string_view name, Control* control) {
    for (const FieldName<Control>& field : fields) {
        if (field.name == name) form.*field.field = control;
    }
    return control;
}

// Creates the control that `data` describes inside `parent` and stores it in
// its field of `form`.
QWidget* CreateControl(const ControlData& data, const ScaleRatio& ratio, TForm1& form, QWidget* parent) {
    const QString text = QString::fromUtf8(data.text);
    const QFont font = ControlFont(data.font, ratio);
    const QPoint position(ratio.Apply(data.left), ratio.Apply(data.top));
    QWidget* control = nullptr;
    QPalette palette = form.palette();

    switch (data.kind) {
    case ControlKind::Label: {
        auto* label = Keep(form, LabelFields, data.name, new QLabel(parent));
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(false);
        label->setMargin(0);
        label->setIndent(0);
        label->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, QColor::fromRgb(*data.background));
        palette.setColor(QPalette::WindowText, QColor::fromRgb(data.font.colour));
        label->setGeometry(QRect(position, LabelTextSize(font, text)));
        control = label;
        break;
    }
    case ControlKind::Edit: {
        QLineEdit* edit = Keep<QLineEdit>(form, EditFields, data.name, new TEdit(parent));
        edit->setMaxLength(std::numeric_limits<int>::max());  // no limit of the field's own
        edit->setText(text);
        palette.setColor(QPalette::Text, QColor::fromRgb(data.font.colour));
        control = edit;
        break;
    }
    case ControlKind::Button: {
        auto* button = Keep(form, ButtonFields, data.name, new QPushButton(text, parent));
        // Drawn as the default button while it has the focus; there is no
        // dialog, so no button is the default otherwise.
        button->setAutoDefault(true);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        palette.setColor(QPalette::ButtonText, QColor::fromRgb(data.font.colour));
        control = button;
        break;
    }
    }
    if (data.kind != ControlKind::Label) {
        control->setGeometry(position.x(), position.y(), ratio.Apply(data.width), ratio.Apply(data.height));
    }
    control->setObjectName(QString::fromLatin1(data.name));
    control->setFont(font);
    control->setPalette(palette);
    control->setAccessibleName(QString::fromUtf8(data.accessibleName));
    if (data.cursor != CursorShape::Default) control->setCursor(MakeCursor(data.cursor));
    return control;
}

// As a standard edit control does, a field whose text the program sets shows
// it from its start, so a result wider than the field keeps its sign in view.
// Setting the text a field already holds leaves it (caret, undo) alone.
void SetFieldText(QLineEdit& field, const QString& text) {
    if (field.text() == text) return;
    field.setText(text);
    field.setCursorPosition(0);
}

// The scroll position along one axis that shows [start, end) in a view of
// `length` from `value` on, moving as little as possible; a span longer than
// the view shows its start.
int ScrollToShow(int value, int length, int start, int end) {
    if (end - value > length) value = end - length;
    return std::min(value, start);
}

// The window manager's frame around the client area; empty while unmapped.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QScrollArea(parent) {
    InstallForm1Accessibility(staticMetaObject);
    setWindowTitle(QString::fromLatin1(Form1Window.caption));
    NameTaskEntry(*this, ApplicationTitle());
    QFont windowFont(QString::fromLatin1(FormFontFamily));
    windowFont.setPixelSize(Form1Window.fontPixelHeight);
    setFont(windowFont);
    // The window's background is the button face, as the controls' look is.
    QPalette windowPalette = Form1Palette(palette());
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);

    BuildControls();
    ConnectHandlers();
    Edit1->setFocus(Qt::OtherFocusReason);
    ApplyOuterGeometry();
}

void TForm1::BuildControls() {
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("Form1Client"));
    const int dpi = screen() != nullptr ? TextDpi(*screen()) : logicalDpiY();
    const ScaleRatio ratio = FormScaleRatio(FormFontFamily, Form1Window.fontPixelHeight, Form1Window.designDpi, dpi);

    std::vector<std::pair<int, QWidget*>> tabStops;
    QRect extent;
    for (const ControlData& data : Form1Controls) {
        QWidget* control = CreateControl(data, ratio, *this, client);
        extent |= control->geometry();
        if (data.tabOrder >= 0) tabStops.emplace_back(data.tabOrder, control);
    }
    // The contents reach from the client's origin to the farthest control
    // edge; the area scrolls when the window is smaller than that.
    client->setFixedSize(extent.right() + 1, extent.bottom() + 1);
    setWidget(client);

    std::sort(tabStops.begin(), tabStops.end());
    std::vector<QWidget*> tabOrder;
    for (const auto& stop : tabStops) tabOrder.push_back(stop.second);
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    for (QWidget* control : tabOrder) control->installEventFilter(this);
    SetMinimumSize(tabOrder);
    keyboard_ = new Form1Keyboard(std::move(tabOrder), this);
}

void TForm1::ConnectHandlers() {
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded(Button1, [this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded(Button2, [this] { Button2Click(Button2); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { RunGuarded(Edit1, [this] { Edit1Change(Edit1); }); });
}

void TForm1::Button2Click(QObject*) { RequestQuit(); }

void TForm1::Button1Click(QObject*) {
    const QByteArray input = Edit1->text().toUtf8();
    const std::int32_t n = ParseInteger(std::string_view(input.constData(), static_cast<std::size_t>(input.size())));
    const QString result =
        QString::fromStdString(FormatFixed(Real6ToExtended(ExpectedKnots(n)), ResultPrecision, ResultDecimals));
    Edit2->setVisible(true);
    SetFieldText(*Edit2, result);
}

void TForm1::Edit1Change(QObject*) { Edit2->setVisible(false); }

void TForm1::ApplyOuterGeometry() {
    appliedFrame_ = FrameMargins(*this);
    resize(Form1Window.outerWidth - appliedFrame_.left() - appliedFrame_.right(),
           Form1Window.outerHeight - appliedFrame_.top() - appliedFrame_.bottom());
    move(Form1Window.left, Form1Window.top);
}

void TForm1::SetMinimumSize(const std::vector<QWidget*>& tabOrder) {
    QSize view;
    for (const QWidget* control : tabOrder) view = view.expandedTo(control->size());
    const QSize across = horizontalScrollBar()->sizeHint();
    const QSize down = verticalScrollBar()->sizeHint();
    view = view.expandedTo({across.width(), down.height()});
    setMinimumSize(std::max(Form1Window.minimumClientWidth, view.width() + down.width()),
                   view.height() + across.height());
}

void TForm1::ScrollIntoView(const QWidget& control) {
    const QRect box(control.mapTo(widget(), QPoint(0, 0)), control.size());
    QScrollBar& across = *horizontalScrollBar();
    QScrollBar& down = *verticalScrollBar();
    across.setValue(ScrollToShow(across.value(), viewport()->width(), box.left(), box.right() + 1));
    down.setValue(ScrollToShow(down.value(), viewport()->height(), box.top(), box.bottom() + 1));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // A control that takes the focus from the keyboard, from the program or
    // at the window's first activation is scrolled into view, so the user
    // never types into a control out of sight. A mouse press, or a context
    // menu closing, has just aimed at what shows, and a later activation
    // finds the view as the user left it: scrolling then would move what the
    // user looks at. (The scroll area's own ensureWidgetVisible would aim at
    // an edit field's caret only.)
    if (event->type() == QEvent::FocusIn) {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason: ScrollIntoView(*static_cast<QWidget*>(watched)); break;
        case Qt::ActiveWindowFocusReason:
            if (!focusShownOnActivation_) ScrollIntoView(*static_cast<QWidget*>(watched));
            focusShownOnActivation_ = true;
            break;
        default: break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The close box and Alt+F4 quit like the exit button; the window stays
    // as it is until the frame's exit steps remove it.
    event->ignore();
    RequestQuit();
}

bool TForm1::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!activated_) {
            activated_ = true;
            if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) edit->selectAll();
        }
        break;
    case QEvent::WinIdChange:
        if (isWindow()) NameTaskEntry(*this, ApplicationTitle());
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: {
        // The window manager's frame becomes known only after the window is
        // mapped: the designed outer size is applied once, for that first
        // frame. Later frames belong to the manager's own states (maximised,
        // restored): correcting them would undo the user's request.
        if (isWindow() && !frameSettled_ && windowState() == Qt::WindowNoState) {
            const QMargins frame = FrameMargins(*this);
            if (frame != appliedFrame_) ApplyOuterGeometry();
            frameSettled_ = !frame.isNull();
        }
        break;
    }
    default: break;
    }
    return handled;
}

}  // namespace trelisca
