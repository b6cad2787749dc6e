/*
 * Builds a modal dialog whose size is worked out from its text. The constructor creates the
 * widgets and their layout, then calls SizeToText, which picks a width, lets the text wrap to it
 * and reads off the height. Only the text view is given a size there; the layout makes the dialog
 * follow.
 */
#include "ui/frame/stop_box.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace trelisca {

namespace {

// A line of text no wider than this many average characters reads well.
constexpr int ReadableLineCharacters = 80;

// Room left around the box on the screen for the window manager's frame.
constexpr int FrameAllowance = 48;

}  // namespace

TStopBox::TStopBox(const QString& caption, const QString& text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("StopIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // A read-only text view rather than a label: a label cannot break a word
    // that is wider than itself, and cannot scroll.
    textView_ = new QTextEdit(this);
    textView_->setObjectName(QStringLiteral("StopText"));
    textView_->setReadOnly(true);
    textView_->setAcceptRichText(false);
    textView_->setPlainText(text);
    textView_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textView_->setLineWrapMode(QTextEdit::WidgetWidth);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView_->viewport()->setAutoFillBackground(false);
    // Tab skips the text view, so the keyboard stays with OK until the text is clicked.
    textView_->setFocusPolicy(Qt::ClickFocus);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus(Qt::OtherFocusReason);

    auto* message = new QHBoxLayout;
    message->addWidget(icon, 0, Qt::AlignTop);
    message->addWidget(textView_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(buttons);
    // Ties the dialog to its layout's size hint: it fits whatever size the text view gets, and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because it measures the icon, buttons and text already in the layout.
    SizeToText();
}

void TStopBox::SizeToText() {
    const QScreen* screen = this->screen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(640, 480);
    QTextDocument* document = textView_->document();
    const int frame = 2 * textView_->frameWidth();
    const int margins = 2 * static_cast<int>(document->documentMargin());

    // Everything but the text: icon, spacing, button row, the layout's edges.
    const QSize chrome = layout()->sizeHint() - textView_->sizeHint();

    const QFontMetrics metrics(textView_->font());
    int longestLine = 0;
    // Only the text's own line breaks count here, since wrapping is not decided yet. An empty text
    // gives one line of width 0.
    for (const QString& line : document->toPlainText().split(QLatin1Char('\n'))) {
        longestLine = std::max(longestLine, metrics.horizontalAdvance(line));
    }
    // The measured width is a whole number of pixels; the extra one is slack against wrapping the
    // longest line.
    const int natural = longestLine + 1 + margins + frame;
    const int readable = metrics.averageCharWidth() * ReadableLineCharacters + margins + frame;
    const int widest = available.width() - FrameAllowance - chrome.width();
    // The smallest limit wins. With 7-pixel characters, margins of 8 and no frame, readable is
    // 568: a 300-pixel line gives a width of 309, a 900-pixel line wraps at 568. On a tiny screen
    // widest can be negative, hence the floor of 1.
    const int width = std::max(1, std::min({natural, readable, widest}));

    // The height depends on where lines wrap, so the width must be set before the document's size
    // is read.
    document->setTextWidth(width - frame);
    const int needed = static_cast<int>(document->size().height()) + frame;
    // For example, 480 available pixels and 60 of chrome leave 372; a text needing 500 gets 372
    // and scrolls.
    const int tallest = std::max(1, available.height() - FrameAllowance - chrome.height());
    if (needed <= tallest) {
        textView_->setFixedSize(width, needed);
    } else {
        // Scrolling: the bar takes room beside the text, not from it.
        textView_->setFixedSize(width + textView_->verticalScrollBar()->sizeHint().width(), tallest);
    }
}

}  // namespace trelisca
