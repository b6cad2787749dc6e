// The main window as the user meets it: start state, keys and focus, the
// result field's states, the compute action's texts and errors, closing,
// cursors, colours and scrolling.
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include <QAccessible>
#include <QHash>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "tests/ui/window/form_test_support.h"
#include "text/format_settings.h"
#include "ui/frame/main_icon.h"
#include "ui/window/form1_palette.h"
#include "ui/window/main_form.h"

namespace trelisca {

namespace {

// What MeasureTextContrast finds in one drawn control. The two numbers are judged together: a high
// ratio from a few stray pixels is no readable text.
struct TextContrast {
    double ratio;    // of the text's colour against the background
    int textPixels;  // pixels that contrast with the background by 3 : 1 or more
};

// The background is the most frequent colour in `area`; the text's colour is
// the pixel farthest from it in contrast (the core of a stroke, where
// antialiasing leaves the colour whole).
TextContrast MeasureTextContrast(const QImage& image, const QRect& area) {
    // Counting the colours first means the contrast is worked out once per distinct colour, not
    // once per pixel. QRect's right and bottom are the last pixels inside it, hence <= in both
    // loops.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A tie keeps the colour met first, and QHash has no fixed order, so the area must have
        // one clearly dominant colour for a stable answer.
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // 1 is the contrast of a colour with itself, the lowest there is. An empty area returns it
    // with 0 text pixels.
    TextContrast measured{1, 0};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ContrastRatio(QColor(it.key()), QColor(background));
        measured.ratio = std::max(measured.ratio, ratio);
        // Antialiased edge pixels count too once they reach 3 : 1, so the number covers more than
        // the pixels of the full text colour.
        if (ratio >= 3) measured.textPixels += it.value();
    }
    return measured;
}

}  // namespace

// Qt Test runs init and cleanup around each test function and each of its data rows, so a row
// starts with a new window and an empty list of error boxes. The "_data" slots fill the table that
// the slot of the same name reads with QFETCH, by column name and exact type.
class MainFormTest : public QObject {
    Q_OBJECT

private:
    // Made before the window and released after it, so a box raised while the window is built or
    // torn down is still recorded.
    std::unique_ptr<ErrorBoxRecorder> errorBoxes_;
    // Its timer fires just while an event loop runs, which includes the nested loop of a modal
    // window; that is how it can close one that blocks a test.
    std::unique_ptr<UnexpectedModalGuard> modalGuard_;
    std::unique_ptr<TForm1> form_;

    // Looks the control up by object name and gives nullptr for an unknown one. The other tests
    // use the result unchecked and rely on controlsCarryTheirNames for the names being right.
    QWidget* Control(const QString& name) const { return form_->findChild<QWidget*>(name); }

    // Types `text` into Edit1 as the user would, replacing what it holds.
    void TypeIntoEdit1(const QString& text) {
        // The mouse reason leaves the scroll position alone; with the whole text selected, the
        // first key typed replaces it.
        form_->Edit1->setFocus(Qt::MouseFocusReason);
        form_->Edit1->selectAll();
        // keyClicks with an empty string sends no key and would leave the old text, so Delete
        // removes the selection instead. On a field already empty this changes nothing, and the
        // result field stays as it was.
        if (text.isEmpty()) {
            QTest::keyClick(form_->Edit1, Qt::Key_Delete);
        } else {
            // Each character is a change of its own: typing "100" changes the text three times.
            QTest::keyClicks(form_->Edit1, text);
        }
    }

    // A real click, so the focus moves to Button1 as well; tests that look at the focus or the
    // selection afterwards must reckon with that.
    void ClickCalcola() { QTest::mouseClick(form_->Button1, Qt::LeftButton); }

private slots:
    void init() {
        // The separator is a global that resultUsesTheDecimalSeparatorOfTheClick changes. Setting
        // it here keeps a test that stopped half-way from altering the texts the next one expects.
        DecimalSeparator = '.';
        errorBoxes_ = std::make_unique<ErrorBoxRecorder>();
        modalGuard_ = std::make_unique<UnexpectedModalGuard>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        // Focus depends on activation: without this wait QApplication::focusWidget() could still
        // be null when the test asks for it.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        // The window goes first, while the recorder and the guard are still in place. What the
        // guard saw is copied out before the guard is destroyed.
        form_.reset();
        const QString modal = modalGuard_->seen;
        modalGuard_.reset();
        errorBoxes_.reset();
        // QVERIFY2 returns from the function when it fails, so it comes last, after the members
        // are released.
        QVERIFY2(modal.isEmpty(), qPrintable(QStringLiteral("unexpected modal window: ") + modal));
    }

    void startsWithEdit1FocusedAndBothFieldsEmpty() {
        QCOMPARE(QApplication::focusWidget(), form_->Edit1);
        QCOMPARE(form_->Edit1->text(), QString());
        // Visible though empty: Edit2 is hidden by a change of Edit1, not by having no result.
        QVERIFY(form_->Edit2->isVisible());
        QCOMPARE(form_->Edit2->text(), QString());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Trelisca"));
        QVERIFY(!form_->horizontalScrollBar()->isVisible());
        QVERIFY(!form_->verticalScrollBar()->isVisible());
        // No button is the default while a field has the focus, so Enter in a field has nothing to
        // click; the keyboard rows check the same from the key's side.
        QVERIFY(!form_->Button1->isDefault());
        QVERIFY(!form_->Button2->isDefault());
    }

    void controlsCarryTheirNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        // clang-format off
        QTest::newRow("Edit1") << "Edit1" << "n";
        QTest::newRow("Edit2") << "Edit2" << "Nodi attesi";
        QTest::newRow("Label1") << "Label1" << "n=";
        QTest::newRow("Label2") << "Label2" << "Nodi attesi=";
        QTest::newRow("Label7") << "Label7" << "QUENDARIO";
        QTest::newRow("Label8") << "Label8" << "Valore atteso di nodi annodando a caso i capi di n fili";
        QTest::newRow("Button1") << "Button1" << "Calcola";
        QTest::newRow("Button2") << "Button2" << "<-- Esci";
        QTest::newRow("Label3") << "Label3" << "(Per n fino a 30,000 uso una funzione ricosiva, poi una iterativa)";
        QTest::newRow("Label4") << "Label4" << "(Si consiglia n minor di 100 milioni)";
        // clang-format on
    }

    void controlsCarryTheirNames() {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        const QWidget* fields[] = {form_->Edit1,  form_->Edit2,   form_->Label1,  form_->Label2, form_->Label7,
                                   form_->Label8, form_->Button1, form_->Button2, form_->Label3, form_->Label4};
        const QWidget* control = Control(name);
        QVERIFY(control != nullptr);
        // Ties the lookup by name to the form's public members, so a stray child that happens to
        // bear the name does not pass.
        QVERIFY(std::find(std::begin(fields), std::end(fields), control) != std::end(fields));
        QCOMPARE(control->accessibleName(), accessibleName);
        if (auto* label = qobject_cast<const QLabel*>(control)) {
            QCOMPARE(label->text(), accessibleName);
            // Plain text keeps Qt from guessing at markup in a caption; without a focus policy the
            // labels stay out of the Tab order.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
            QCOMPARE(button->text(), accessibleName);  // no '&': no accelerator
        }
    }

    void keyboard_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("edit2Hidden");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("calcolaClicks");
        QTest::addColumn<int>("esciClicks");
        // Compared just when the focus ends in a field; for the rows that end on a button it is
        // left empty and not looked at.
        QTest::addColumn<QString>("selectedAfter");  // of the focused field

        // The columns are of type int, and Qt Test wants the exact type of the column in a row, so
        // modifiers and keys are converted before they are streamed in.
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int keypad = Qt::KeypadModifier;
        // Edit1 holds "7", Edit2 "abc"; neither has a selection at the start.
        // clang-format off
        QTest::newRow("Tab Edit1 to Edit2, selecting all") << "Edit1" << false << int(Qt::Key_Tab) << none << "Edit2" << 0 << 0 << "abc";
        QTest::newRow("Tab Edit1 skips hidden Edit2") << "Edit1" << true << int(Qt::Key_Tab) << none << "Button1" << 0 << 0 << "";
        QTest::newRow("Tab Edit2 to Button1") << "Edit2" << false << int(Qt::Key_Tab) << none << "Button1" << 0 << 0 << "";
        QTest::newRow("Tab Button1 to Button2") << "Button1" << false << int(Qt::Key_Tab) << none << "Button2" << 0 << 0 << "";
        QTest::newRow("Tab Button2 wraps to Edit1, selecting all") << "Button2" << false << int(Qt::Key_Tab) << none << "Edit1" << 0 << 0 << "7";
        // Backwards is tried in both forms a key event can take: Key_Tab with Shift here,
        // Key_Backtab with Shift in the next rows.
        QTest::newRow("Shift+Tab Edit1 wraps to Button2") << "Edit1" << false << int(Qt::Key_Tab) << shift << "Button2" << 0 << 0 << "";
        QTest::newRow("Backtab Button1 to Edit2, selecting all") << "Button1" << false << int(Qt::Key_Backtab) << shift << "Edit2" << 0 << 0 << "abc";
        QTest::newRow("Backtab Button1 skips hidden Edit2") << "Button1" << true << int(Qt::Key_Backtab) << shift << "Edit1" << 0 << 0 << "7";
        QTest::newRow("Ctrl+Tab in Edit1 runs nothing") << "Edit1" << false << int(Qt::Key_Tab) << ctrl << "Edit1" << 0 << 0 << "";
        QTest::newRow("Ctrl+Tab on Button1 runs nothing") << "Button1" << false << int(Qt::Key_Tab) << ctrl << "Button1" << 0 << 0 << "";
        // The main Enter key is Key_Return and the keypad's is Key_Enter. They are different
        // codes, so a handler for one of them would miss the other.
        QTest::newRow("Enter on Button1 clicks it") << "Button1" << false << int(Qt::Key_Return) << none << "Button1" << 1 << 0 << "";
        QTest::newRow("keypad Enter on Button1 clicks it") << "Button1" << false << int(Qt::Key_Enter) << keypad << "Button1" << 1 << 0 << "";
        QTest::newRow("Enter on Button2 clicks it") << "Button2" << false << int(Qt::Key_Return) << none << "Button2" << 0 << 1 << "";
        QTest::newRow("Space on Button1 clicks it") << "Button1" << false << int(Qt::Key_Space) << none << "Button1" << 1 << 0 << "";
        QTest::newRow("Space on Button2 clicks it") << "Button2" << false << int(Qt::Key_Space) << none << "Button2" << 0 << 1 << "";
        // A modifier takes the click away from Enter; the focus must stay and neither button may
        // count a click.
        QTest::newRow("Shift+Enter on Button1 runs nothing") << "Button1" << false << int(Qt::Key_Return) << shift << "Button1" << 0 << 0 << "";
        QTest::newRow("Ctrl+Enter on Button1 runs nothing") << "Button1" << false << int(Qt::Key_Return) << ctrl << "Button1" << 0 << 0 << "";
        QTest::newRow("Esc on Button1 runs nothing") << "Button1" << false << int(Qt::Key_Escape) << none << "Button1" << 0 << 0 << "";
        QTest::newRow("Enter in Edit1 runs nothing") << "Edit1" << false << int(Qt::Key_Return) << none << "Edit1" << 0 << 0 << "";
        QTest::newRow("keypad Enter in Edit2 runs nothing") << "Edit2" << false << int(Qt::Key_Enter) << keypad << "Edit2" << 0 << 0 << "";
        QTest::newRow("Esc in Edit1 runs nothing") << "Edit1" << false << int(Qt::Key_Escape) << none << "Edit1" << 0 << 0 << "";
        // On a button the arrows walk the same ring as Tab: Right and Down forwards, Left and Up
        // backwards, with the same wrap and the same skipping of a hidden Edit2.
        QTest::newRow("Right Button1 to Button2") << "Button1" << false << int(Qt::Key_Right) << none << "Button2" << 0 << 0 << "";
        QTest::newRow("Down Button1 to Button2") << "Button1" << false << int(Qt::Key_Down) << none << "Button2" << 0 << 0 << "";
        QTest::newRow("Right Button2 wraps to Edit1, selecting all") << "Button2" << false << int(Qt::Key_Right) << none << "Edit1" << 0 << 0 << "7";
        QTest::newRow("Left Button1 to Edit2, selecting all") << "Button1" << false << int(Qt::Key_Left) << none << "Edit2" << 0 << 0 << "abc";
        QTest::newRow("Up Button1 skips hidden Edit2") << "Button1" << true << int(Qt::Key_Up) << none << "Edit1" << 0 << 0 << "7";
        QTest::newRow("Alt+Right on Button1 keeps the focus") << "Button1" << false << int(Qt::Key_Right) << alt << "Button1" << 0 << 0 << "";
        // In a field the arrows belong to the caret. The empty selection also shows that the focus
        // did not leave and come back, which would have selected the text.
        QTest::newRow("Left in Edit1 moves the caret only") << "Edit1" << false << int(Qt::Key_Left) << none << "Edit1" << 0 << 0 << "";
        QTest::newRow("Down in Edit2 moves the caret only") << "Edit2" << false << int(Qt::Key_Down) << none << "Edit2" << 0 << 0 << "";
        // The captions hold no '&', so Alt with the first letter of "Calcola" or "Esci" must
        // neither click nor move the focus.
        QTest::newRow("Alt+C in Edit1 is no accelerator") << "Edit1" << false << int(Qt::Key_C) << alt << "Edit1" << 0 << 0 << "";
        QTest::newRow("Alt+E on Button1 is no accelerator") << "Button1" << false << int(Qt::Key_E) << alt << "Button1" << 0 << 0 << "";
        // clang-format on
    }

    void keyboard() {
        QFETCH(QString, start);
        QFETCH(bool, edit2Hidden);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focusAfter);
        QFETCH(int, calcolaClicks);
        QFETCH(int, esciClicks);
        QFETCH(QString, selectedAfter);

        form_->Edit1->setText(QStringLiteral("7"));
        form_->Edit2->setText(QStringLiteral("abc"));
        // Set after the texts, because a change of Edit1 can hide Edit2, and a row that counts on
        // Edit2 in the Tab order would then start without it.
        form_->Edit2->setVisible(!edit2Hidden);
        QWidget* startControl = Control(start);
        // The first activation gave the focus to Edit1, which may have left a selection; both
        // fields are cleared once the focus is in place, so a selection found later comes from the
        // key.
        startControl->setFocus(Qt::MouseFocusReason);
        form_->Edit1->deselect();
        form_->Edit2->deselect();
        // Checks the starting point on its own: without the focus where the row wants it, the
        // results below would say nothing about the key.
        QCOMPARE(QApplication::focusWidget(), startControl);
        // The spies are made after the set-up, so they count the clicks of this one key.
        QSignalSpy calcola(form_->Button1, &QPushButton::clicked);
        QSignalSpy esci(form_->Button2, &QPushButton::clicked);

        QTest::keyClick(startControl, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));

        QCOMPARE(QApplication::focusWidget(), Control(focusAfter));
        QCOMPARE(calcola.count(), calcolaClicks);
        QCOMPARE(esci.count(), esciClicks);
        if (auto* field = qobject_cast<QLineEdit*>(Control(focusAfter))) QCOMPARE(field->selectedText(), selectedAfter);
        // Edit1 holds the valid "7", so even the rows that click Button1 must end without an error
        // box.
        QCOMPARE(errorBoxes_->boxes, QStringList());
    }

    void focusedButtonIsDrawnAsDefault() {
        form_->Button2->setFocus(Qt::TabFocusReason);
        QVERIFY(form_->Button2->isDefault());
        QVERIFY(!form_->Button1->isDefault());
        // The default mark follows the focus and is dropped when a field takes it, rather than
        // staying with the last button.
        form_->Edit1->setFocus(Qt::TabFocusReason);
        QVERIFY(!form_->Button2->isDefault());
    }

    void mousePressInFieldLeavesCaretWithoutSelection() {
        form_->Edit2->setText(QStringLiteral("12345"));
        // A press near the left edge, inside the frame. It gives the focus without the select-all
        // that Tab brings, so the caret stays where the user pointed.
        QTest::mouseClick(form_->Edit2, Qt::LeftButton, {}, QPoint(4, form_->Edit2->height() / 2));
        QCOMPARE(QApplication::focusWidget(), form_->Edit2);
        QCOMPARE(form_->Edit2->selectedText(), QString());
    }

    void clickOnCalcolaMovesFocusAndEnterRepeats() {
        TypeIntoEdit1(QStringLiteral("1000"));
        ClickCalcola();
        QCOMPARE(QApplication::focusWidget(), form_->Button1);
        QVERIFY(form_->Button1->isDefault());
        QCOMPARE(form_->Edit2->text(), QStringLiteral("4.436"));
        // Overwrites the result so that the second compute can be told from no compute at all:
        // without it, "4.436" would still stand there if Enter did nothing.
        form_->Edit2->setText(QStringLiteral("typed by the user"));
        QTest::keyClick(form_->Button1, Qt::Key_Return);
        QCOMPARE(form_->Edit2->text(), QStringLiteral("4.436"));
        QCOMPARE(form_->Edit1->text(), QStringLiteral("1000"));
    }

    void computeAction_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("result");
        // clang-format off
        QTest::newRow("0 recursive, n itself") << "0" << "0.000";
        QTest::newRow("-5 recursive, n itself") << "-5" << "-5.000";
        // The two sides of the switch from recursion to iteration. The extra term 1/60001 is about
        // 0.000017, so both must show 6.136; a larger difference would mean the two methods
        // disagree.
        QTest::newRow("30000 deepest recursion") << "30000" << "6.136";
        QTest::newRow("30001 first iterative") << "30001" << "6.136";
        QTest::newRow("2147483647 largest n") << "2147483647" << "11.725";
        // clang-format on
        // Ten integer digits need the window's precision of 12: with 9 the
        // text would turn exponential (-2.14748365E9).
        // clang-format off
        QTest::newRow("$80000001 ten digits, negative") << "$80000001" << "-2147483647.000";
        QTest::newRow("$80000000 smallest n") << "$80000000" << "-2147483648.000";
        QTest::newRow("-1000000000 ten digits, decimal") << "-1000000000" << "-1000000000.000";
        // clang-format on
    }

    void computeAction() {
        QFETCH(QString, input);
        QFETCH(QString, result);
        TypeIntoEdit1(input);
        // Typing into the empty field has changed its text, which hides Edit2. Checking it first
        // proves that the click is what shows the field again below.
        QVERIFY(form_->Edit2->isHidden());
        ClickCalcola();
        QCOMPARE(form_->Edit2->text(), result);
        QVERIFY(form_->Edit2->isVisible());
        // The input stays as typed: "$80000001" is not rewritten as the decimal number it stands
        // for.
        QCOMPARE(form_->Edit1->text(), input);
        QCOMPARE(errorBoxes_->boxes, QStringList());
    }

    // The result is wider than its field: the field shows it from its start,
    // so the sign stays in view; the input field is left as the user left it.
    void longResultShowsItsStart() {
        TypeIntoEdit1(QStringLiteral("$80000000"));
        // Taken before the click, to show that moving the result's caret leaves the input's caret
        // alone.
        const int inputCaret = form_->Edit1->cursorPosition();
        ClickCalcola();
        QCOMPARE(form_->Edit2->text(), QStringLiteral("-2147483648.000"));
        // A condition of the test, not of the window: if the text fitted, the caret position would
        // not matter for what is seen.
        QVERIFY(QFontMetrics(form_->Edit2->font()).horizontalAdvance(form_->Edit2->text()) > form_->Edit2->width());
        // A line edit scrolls to keep its caret in view, so a caret at 0 is what keeps the minus
        // sign visible.
        QCOMPARE(form_->Edit2->cursorPosition(), 0);
        QCOMPARE(form_->Edit1->text(), QStringLiteral("$80000000"));
        QCOMPARE(form_->Edit1->cursorPosition(), inputCaret);
    }

    void resultUsesTheDecimalSeparatorOfTheClick() {
        TypeIntoEdit1(QStringLiteral("1000"));
        // Changed after the typing and before the click, so a separator remembered from the
        // window's construction would be found out.
        DecimalSeparator = ',';
        ClickCalcola();
        QCOMPARE(form_->Edit2->text(), QStringLiteral("4,436"));
        DecimalSeparator = '.';
        // The result is text once written; a later change of the separator does not reach it.
        QCOMPARE(form_->Edit2->text(), QStringLiteral("4,436"));
    }

    void rejectedInputShowsItsMessage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("box");
        // clang-format off
        QTest::newRow("empty") << "" << "main_form_test | '' is not a valid integer value.";
        QTest::newRow("12a") << "12a" << "main_form_test | '12a' is not a valid integer value.";
        // Too long to be quoted, so the message is the one about the length instead of the one
        // about the integer.
        QTest::newRow("5000 characters pasted")
            // clang-format on
            << QString(5000, QLatin1Char('9')) << "main_form_test | Format result longer than 4096 characters.";
        // The cap counts the characters the field holds: 4065 of them still
        // give the usual message, quoting the field's text as it is.
        const QString capped = QStringLiteral("main_form_test | Format result longer than 4096 characters.");
        const auto repeated = [](const QString& character, int count) { return character.repeated(count); };
        // The three characters differ in encoded size: 2, 3 and 4 bytes in UTF-8, and the emoji
        // takes two UTF-16 units. The edge must lie between 4065 and 4066 for all three, so
        // counting bytes or QChars fails here: 4065 emoji are already 8130 QChars.
        for (const auto& [name, character] :
             {std::pair{"accented", QStringLiteral("\u00e9")}, std::pair{"CJK", QStringLiteral("\u6570")},
              std::pair{"emoji", QStringLiteral("\U0001F600")}}) {
            const QString longest = repeated(character, 4065);
            // clang-format off
            QTest::newRow(qPrintable(QStringLiteral("4065 %1").arg(QLatin1String(name))))
                // clang-format on
                << longest << QStringLiteral("main_form_test | '%1' is not a valid integer value.").arg(longest);
            // clang-format off
            QTest::newRow(qPrintable(QStringLiteral("4066 %1").arg(QLatin1String(name)))) << longest + character << capped;
            // clang-format on
        }
    }

    void rejectedInputShowsItsMessage() {
        QFETCH(QString, input);
        QFETCH(QString, box);
        form_->Edit1->setFocus(Qt::MouseFocusReason);
        form_->Edit1->setText(input);  // a paste: one change of the whole text
        ClickCalcola();
        // The whole list is compared, so a second box for the same click fails as well.
        QCOMPARE(errorBoxes_->boxes, QStringList{box});
        // A rejected text stays in the field for the user to correct.
        QCOMPARE(form_->Edit1->text(), input);
    }

    // Each row: a script of steps, then the state of Edit2 it must leave.
    // Steps: "type:<text>" replaces Edit1's text by typing, "calc" clicks
    // "Calcola".
    void resultFieldStates_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boxes");
        // clang-format off
        QTest::newRow("initial: visible and empty") << QStringList{} << true << "" << 0;
        QTest::newRow("shown by a compute") << QStringList{"type:10", "calc"} << true << "2.133" << 0;
        // Typing "1" over the selected "10" hides the old result, which no longer belongs to the
        // input. Its text is kept, so hidden and empty are separate states.
        QTest::newRow("hidden by a change, keeping its text") << QStringList{"type:10", "calc", "type:1"} << false << "2.133" << 0;
        QTest::newRow("failed compute keeps initial") << QStringList{"calc"} << true << "" << 1;
        // Typing "x" has already hidden the field, so it is hidden at the end. What the failed
        // compute keeps is that state and the old text "2.133".
        QTest::newRow("failed compute keeps shown") << QStringList{"type:10", "calc", "type:x", "calc"} << false << "2.133" << 1;
        QTest::newRow("failed compute keeps hidden") << QStringList{"type:x", "calc"} << false << "" << 1;
        // A failure leaves nothing behind that stops the next compute from showing its result; the
        // one box counted is from the first click.
        QTest::newRow("compute after failure shows new text") << QStringList{"type:x", "calc", "type:100", "calc"} << true << "3.284" << 1;
        QTest::newRow("same text twice stays shown") << QStringList{"type:10", "calc", "calc"} << true << "2.133" << 0;
        // clang-format on
    }

    void resultFieldStates() {
        QFETCH(QStringList, steps);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(int, boxes);
        for (const QString& step : steps) {
            if (step == QStringLiteral("calc")) {
                ClickCalcola();
            } else {
                // mid(5) drops "type:". A step that is not "calc" is taken as typing without a
                // check, so a misspelt step would type its tail.
                TypeIntoEdit1(step.mid(5));
            }
        }
        QCOMPARE(form_->Edit2->isVisible(), visible);
        QCOMPARE(form_->Edit2->text(), text);
        QCOMPARE(errorBoxes_->boxes.size(), boxes);
    }

    void sameResultTwiceLeavesTheFieldUntouched() {
        TypeIntoEdit1(QStringLiteral("3"));
        ClickCalcola();
        // The caret is the witness: QLineEdit::setText moves it, so position 1 survives just if
        // the field is not written again. The signal alone could miss that, as the text would be
        // equal.
        form_->Edit2->setCursorPosition(1);
        QSignalSpy changes(form_->Edit2, &QLineEdit::textChanged);
        ClickCalcola();
        // 1 + 1/3 + 1/5 = 1.5333.
        QCOMPARE(form_->Edit2->text(), QStringLiteral("1.533"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(form_->Edit2->cursorPosition(), 1);
    }

    void closingQuitsAndKeepsTheWindow() {
        // The application's own loop: a quit request taken earlier leaves
        // every nested loop ended at once, exec() starts afresh.
        QTimer timeout;
        timeout.setSingleShot(true);
        // The exit code tells the two endings apart: 1 when the five seconds run out, 0 when the
        // window ended the loop. Without the timer a close that ends nothing would hang the test.
        connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        timeout.start(5000);
        // Queued so that it runs inside exec(); a quit asked for before the loop starts would not
        // end it. The form as context cancels the call if the form is gone.
        QTimer::singleShot(0, form_.get(), [this] { form_->close(); });
        QCOMPARE(QCoreApplication::exec(), 0);  // ended by the frame's quit request
        // Closing ends the loop but does not hide the window, so the form is still whole when the
        // loop returns.
        QVERIFY(form_->isVisible());
    }

    void exitButtonEndsTheLoop_data() {
        QTest::addColumn<int>("key");  // 0: a mouse click
        // clang-format off
        QTest::newRow("click") << 0;
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        // clang-format on
    }

    // The same ending as for closing, reached through Button2. The mouse row needs no focus
    // beforehand, while the key rows must set it, since Space and Return act on the focused
    // button.
    void exitButtonEndsTheLoop() {
        QFETCH(int, key);
        QCoreApplication::processEvents();  // no quit left over from an earlier test
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        timeout.start(5000);
        QTimer::singleShot(0, form_.get(), [this, key] {
            if (key == 0) {
                QTest::mouseClick(form_->Button2, Qt::LeftButton);
            } else {
                form_->Button2->setFocus(Qt::TabFocusReason);
                QTest::keyClick(form_->Button2, static_cast<Qt::Key>(key));
            }
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(form_->isVisible());
    }

    // A screen reader announces the window as the program's frame, by its
    // caption; the task list names it by the title.
    void windowIsExposedAsAFrameWithItsCaption() {
        // The interface belongs to Qt's accessibility cache, so it is not deleted here.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Trelisca"));
        // The icon text is the program's name, which in this test is the test program's, and so
        // differs from the caption "Trelisca".
        QCOMPARE(form_->windowIconText(), QStringLiteral("main_form_test"));
    }

    void contextMenuIsItalian() {
        // Qt hands the menu over to the caller, hence the unique_ptr.
        const std::unique_ptr<QMenu> menu(form_->Edit1->createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            // A menu text can carry its shortcut after a tab, and that part depends on the
            // platform, so it is cut off. The '&' marks stay and are compared.
            if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(texts,
                 (QStringList{"Ann&ulla", "&Rifai", "&Taglia", "&Copia", "&Incolla", "Elimina", "Seleziona tutto"}));
    }

    void cursors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::addColumn<bool>("hotSpotBlack");
        // The counts act as a fingerprint of the drawing: a shifted mask or swapped colours would
        // change them even where size and hot spot still agree.
        QTest::addColumn<int>("blackPixels");
        QTest::addColumn<int>("whitePixels");
        // clang-format off
        QTest::newRow("Label2 drag, at the black tip") << "Label2" << int(Qt::BitmapCursor) << QPoint(0, 0) << true << 91 << 175;
        QTest::newRow("Button2 split, white between the bars") << "Button2" << int(Qt::BitmapCursor) << QPoint(16, 14) << false << 156 << 145;
        // For the stock shapes the columns after "shape" are fillers; the test returns before it
        // reads them.
        QTest::newRow("Button1 help") << "Button1" << int(Qt::WhatsThisCursor) << QPoint() << false << 0 << 0;
        QTest::newRow("Label1 arrow") << "Label1" << int(Qt::ArrowCursor) << QPoint() << false << 0 << 0;
        QTest::newRow("Edit1 text cursor") << "Edit1" << int(Qt::IBeamCursor) << QPoint() << false << 0 << 0;
        // clang-format on
    }

    // The drawn cursors are colour images with an alpha channel: a cursor
    // of a bitmap and a mask reaches a Wayland compositor as an empty image.
    void cursors() {
        QFETCH(QString, name);
        QFETCH(int, shape);
        QFETCH(QPoint, hotSpot);
        QFETCH(bool, hotSpotBlack);
        QFETCH(int, blackPixels);
        QFETCH(int, whitePixels);
        const QCursor cursor = Control(name)->cursor();
        QCOMPARE(int(cursor.shape()), shape);
        if (shape != Qt::BitmapCursor) return;
        QCOMPARE(cursor.hotSpot(), hotSpot);
        QVERIFY2(!cursor.pixmap().isNull(), "a pixmap cursor");
        // Format_ARGB32 holds plain, unmultiplied colours, so the comparisons below see the real
        // alpha and colour of a pixel.
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(32, 32));
        int black = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) continue;
                // qRgb gives an alpha of 255, so a half-transparent black or white pixel fails
                // too: a pixel is either fully clear or fully black or white.
                QVERIFY2(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255),
                         qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16)));
                // The conditional gives one of the two counters itself, not a copy, so the
                // increment reaches it.
                ++(pixel == qRgb(0, 0, 0) ? black : white);
            }
        }
        QCOMPARE(black, blackPixels);
        QCOMPARE(white, whitePixels);
        // The hot spot must lie on a drawn pixel, so that the point that clicks is one the user
        // can see.
        QCOMPARE(qAlpha(image.pixel(hotSpot)), 255);
        QCOMPARE(image.pixel(hotSpot) == qRgb(0, 0, 0), hotSpotBlack);
        QCOMPARE(qAlpha(image.pixel(31, 31)), 0);  // transparent corner
    }

    void colours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        const QColor aqua(0, 255, 255), yellow(255, 255, 0), red(255, 0, 0), blue(0, 0, 255), navy(0, 0, 128),
            maroon(128, 0, 0), black(0, 0, 0);
        // clang-format off
        QTest::newRow("Label1 red on aqua") << "Label1" << aqua << red << false << false;
        QTest::newRow("Label2 red on aqua") << "Label2" << aqua << red << false << false;
        QTest::newRow("Label7 black on aqua") << "Label7" << aqua << black << false << false;
        QTest::newRow("Label8 navy on aqua") << "Label8" << aqua << navy << false << false;
        QTest::newRow("Label3 maroon italic on yellow") << "Label3" << yellow << maroon << true << false;
        QTest::newRow("Label4 maroon italic on yellow") << "Label4" << yellow << maroon << true << false;
        // Fields and buttons take their background from the style, so the invalid QColor() is a
        // filler that the test does not compare.
        QTest::newRow("Edit1 blue") << "Edit1" << QColor() << blue << false << false;
        QTest::newRow("Edit2 blue") << "Edit2" << QColor() << blue << false << false;
        QTest::newRow("Button1 black underlined") << "Button1" << QColor() << black << false << true;
        QTest::newRow("Button2 black") << "Button2" << QColor() << black << false << false;
        // clang-format on
    }

    void colours() {
        QFETCH(QString, name);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        const QWidget* control = Control(name);
        QVERIFY(control->font().bold());
        QCOMPARE(control->font().italic(), italic);
        QCOMPARE(control->font().underline(), underline);
        // The text colour lives in a different palette role for each kind of control: WindowText
        // for labels, Text for fields, ButtonText for buttons. Checking the wrong role would read
        // a colour that is not drawn.
        const QPalette& palette = control->palette();
        if (qobject_cast<const QLabel*>(control)) {
            // A child widget does not paint its Window colour by itself; without this flag the
            // aqua or yellow would be set but not seen.
            QVERIFY(control->autoFillBackground());
            QCOMPARE(palette.color(QPalette::Window), background);
            QCOMPARE(palette.color(QPalette::WindowText), text);
        } else if (qobject_cast<const QLineEdit*>(control)) {
            QCOMPARE(palette.color(QPalette::Text), text);
        } else {
            QCOMPARE(palette.color(QPalette::ButtonText), text);
        }
        // The form's background is the button face colour of the palette in use, so it follows the
        // style.
        QCOMPARE(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
    }

    // A window that opens smaller than its controls (at 192 dpi, say) shows
    // the field that has the focus at its first activation; a later one
    // leaves the view where the user scrolled it.
    void firstActivationShowsTheFocusedField() {
        // Replaces the window made by init, which has had its first activation already; the size
        // limit must be in place before the new one is shown.
        form_ = std::make_unique<TForm1>();
        form_->setMaximumSize(300, 150);  // the designed size, applied at the first show, cannot undo it
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), form_->Edit1);
        const QRect box(form_->Edit1->mapTo(form_->viewport(), QPoint(0, 0)), form_->Edit1->size());
        // Mapped to the viewport, so the rectangle accounts for the scroll offset; contains asks
        // for the whole field, not just a part.
        QVERIFY(form_->viewport()->rect().contains(box));

        // Stands for the user scrolling to the top. Another window then takes the activation and
        // gives it back, and the view must still be at 0.
        form_->verticalScrollBar()->setValue(0);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), form_->Edit1);
        QCOMPARE(form_->verticalScrollBar()->value(), 0);
    }

    // Every text of the window reads against what lies behind it, under the
    // style's light palette and under a dark one: the contrast between the
    // text's colour and its background, measured on the drawn pixels. The
    // labels' red on aqua is fixed by the design at 3.2 : 1, which large bold
    // text (19 pixels, bold) needs: 3 : 1.
    void textsReadUnderLightAndDarkPalettes_data() {
        QTest::addColumn<QPalette>("palette");
        // This constructor derives the other roles from the one button colour; Base and Highlight
        // are then set by hand.
        QPalette dark(QColor(0x32, 0x32, 0x32));
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        QTest::newRow("light") << QApplication::style()->standardPalette();
        QTest::newRow("dark") << dark;
    }

    void textsReadUnderLightAndDarkPalettes() {
        QFETCH(QPalette, palette);
        // Restores the palette in its destructor, because a failing QVERIFY returns from the
        // function early and the application's palette would otherwise stay dark for later tests.
        // "previous" is initialised before the constructor's body sets the new palette.
        struct PaletteScope {
            const QPalette previous = QApplication::palette();
            explicit PaletteScope(const QPalette& palette) { QApplication::setPalette(palette); }
            ~PaletteScope() { QApplication::setPalette(previous); }
        } scope(palette);
        // Built after the palette is set, so colours chosen during construction are chosen for
        // that palette. The window from init was made under the old one.
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->Edit1->setText(QStringLiteral("1000"));
        form_->Edit2->setText(QStringLiteral("4.436"));
        // Takes the focus out of the fields, so that a caret or a selection is not measured as
        // text.
        form_->Button1->setFocus(Qt::OtherFocusReason);

        for (const auto& [name, least] :
             {std::pair{"Label1", 3.0}, std::pair{"Label2", 3.0}, std::pair{"Label7", 4.5}, std::pair{"Label8", 4.5},
              std::pair{"Label3", 4.5}, std::pair{"Label4", 4.5}, std::pair{"Edit1", 4.5}, std::pair{"Edit2", 4.5},
              std::pair{"Button1", 4.5}, std::pair{"Button2", 4.5}}) {
            QWidget* control = Control(QString::fromLatin1(name));
            // grab draws the control into a pixmap of its own, so it works for Edit2 even if the
            // change of Edit1 has hidden it.
            const QImage image = control->grab().toImage();
            // Inside the frames of fields and buttons: only the text and
            // what lies behind it.
            const int inset = qobject_cast<QLabel*>(control) ? 0 : 4;
            const TextContrast measured =
                MeasureTextContrast(image, image.rect().adjusted(inset, inset, -inset, -inset));
            // Both conditions are needed: the ratio takes the single most distant pixel, and at
            // least 20 contrasting pixels show that a text was drawn at all.
            QVERIFY2(measured.textPixels >= 20 && measured.ratio >= least,
                     qPrintable(QStringLiteral("%1: %2 : 1, %3 text pixels")
                                    .arg(QLatin1String(name))
                                    .arg(measured.ratio, 0, 'f', 2)
                                    .arg(measured.textPixels)));
        }
    }

    void scrollsWhenSmallerThanItsControls() {
        // The geometry is relative to the parent that scrolls, so it stays equal as long as the
        // controls are scrolled and not laid out anew.
        const QRect before = form_->Button2->geometry();
        const QSize design = form_->size();
        form_->resize(300, 150);
        // The bars appear once the resize has been handled, so the condition is polled instead of
        // tested once.
        QTRY_VERIFY(form_->horizontalScrollBar()->isVisible() && form_->verticalScrollBar()->isVisible());
        QCOMPARE(form_->Button2->geometry(), before);
        form_->resize(design);
        // Back at the design size both bars must go again; one that stayed would take up room and
        // keep the other one needed.
        QTRY_VERIFY(!form_->horizontalScrollBar()->isVisible() && !form_->verticalScrollBar()->isVisible());
        QCOMPARE(form_->Button2->geometry(), before);
    }

    // Made as small as it goes, the window keeps room for the frame's
    // caption buttons, both scroll bars with their arrows and slider, and a
    // whole focused control.
    void shrinkingStopsAtAUsableMinimum() {
        form_->resize(1, 1);
        // Qt raises a requested size to the minimum, so asking for 1 x 1 finds the smallest size
        // the window accepts.
        QTRY_COMPARE(form_->size(), form_->minimumSize());
        QVERIFY2(form_->width() >= 160, qPrintable(QString::number(form_->width())));
        const QScrollBar& across = *form_->horizontalScrollBar();
        const QScrollBar& down = *form_->verticalScrollBar();
        QTRY_VERIFY(across.isVisible() && down.isVisible());
        // Measured along its length, a bar shorter than its size hint has no room for its arrows
        // and slider.
        QVERIFY(across.width() >= across.sizeHint().width());
        QVERIFY(down.height() >= down.sizeHint().height());
        for (const QWidget* control : {static_cast<QWidget*>(form_->Edit1), static_cast<QWidget*>(form_->Edit2),
                                       static_cast<QWidget*>(form_->Button1), static_cast<QWidget*>(form_->Button2)}) {
            // The viewport is what remains after the scroll bars, so this asks whether a focused
            // control can be seen whole.
            QVERIFY2(form_->viewport()->width() >= control->width() && form_->viewport()->height() >= control->height(),
                     qPrintable(control->objectName()));
        }
    }

    // In a window smaller than its controls, a control that takes the focus
    // from the keyboard is scrolled fully into view; one that takes it from
    // the mouse stays where the press found it.
    void keyboardFocusScrollsIntoView_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("scrolledToEnd");  // both bars at their maximum before the key
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focusAfter");
        // clang-format off
        QTest::newRow("Tab Edit1 to Edit2, right of the view") << "Edit1" << false << int(Qt::Key_Tab) << int(Qt::NoModifier) << "Edit2";
        QTest::newRow("Tab Button1 to Button2, below the view") << "Button1" << false << int(Qt::Key_Tab) << int(Qt::NoModifier) << "Button2";
        QTest::newRow("Shift+Tab Edit1 to Button2") << "Edit1" << false << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "Button2";
        // The row that starts scrolled to the end: from the origin Edit1 would be in view already,
        // and the test would pass without any scrolling.
        QTest::newRow("Tab Button2 wraps to Edit1, left of the view") << "Button2" << true << int(Qt::Key_Tab) << int(Qt::NoModifier) << "Edit1";
        QTest::newRow("Left Button1 to Edit2") << "Button1" << false << int(Qt::Key_Left) << int(Qt::NoModifier) << "Edit2";
        // clang-format on
    }

    void keyboardFocusScrollsIntoView() {
        QFETCH(QString, start);
        QFETCH(bool, scrolledToEnd);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focusAfter);
        form_->resize(300, 150);
        QScrollBar& across = *form_->horizontalScrollBar();
        QScrollBar& down = *form_->verticalScrollBar();
        QTRY_VERIFY(across.isVisible() && down.isVisible());
        across.setValue(scrolledToEnd ? across.maximum() : 0);
        down.setValue(scrolledToEnd ? down.maximum() : 0);
        // Read back from the bars, because at the end the values depend on the size of the window.
        const QPoint scroll(across.value(), down.value());
        Control(start)->setFocus(Qt::MouseFocusReason);
        // The half about the mouse: focus with a mouse reason must not move the view, even for a
        // control that lies partly outside it.
        QCOMPARE(QPoint(across.value(), down.value()), scroll);

        QTest::keyClick(Control(start), static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));

        QWidget* focused = Control(focusAfter);
        QCOMPARE(QApplication::focusWidget(), focused);
        // Mapped after the key, so the position includes the scrolling that the focus change
        // caused.
        const QRect box(focused->mapTo(form_->viewport(), QPoint(0, 0)), focused->size());
        QVERIFY2(form_->viewport()->rect().contains(box),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a view of %6x%7")
                                .arg(focusAfter)
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(form_->viewport()->width())
                                .arg(form_->viewport()->height())));
    }

    void iconIsThe32PixelImage() {
        const QIcon icon = MainIcon();
        QVERIFY(!icon.isNull());
        // A single size means that larger icons are not offered as separate images.
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        const QImage image = icon.pixmap(32, 32).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(QColor(image.pixel(16, 1)), QColor(0, 255, 255));  // the aqua tile
        // The path is fixed at build time. A file that cannot be read gives a null image, and the
        // comparison below then fails.
        const QImage installed(QStringLiteral(TRELISCA_INSTALLED_ICON));
        // Both images are brought to one format, since QImage compares by format as well. RGB32
        // has no alpha, so transparency is not part of the comparison.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), installed.convertToFormat(QImage::Format_RGB32));
    }
};

}  // namespace trelisca

// The class with Q_OBJECT is defined in this .cpp file, so the .moc include that follows is
// needed: it brings in the meta-object code through which Qt Test finds the slots.
TRELISCA_FRAME_TEST_MAIN(trelisca::MainFormTest)
#include "main_form_test.moc"
