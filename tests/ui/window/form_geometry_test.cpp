// Where the controls stand and how large they are, at the design resolution,
// on a 102 dpi screen (QT_FONT_DPI=102) and on a 144 dpi screen, each also
// under Qt's scale factors (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS). At 96
// dpi the windowed controls keep their designed boxes and the labels take the
// size of their text in Liberation Sans. At 102 dpi the window's 11-pixel font
// is the 8-point font of that screen, so it is not rescaled and nothing moves.
// At 144 dpi everything grows by the ratio of the window font's text heights
// there and at 96 dpi (19 / 12), rounded. A scale factor changes none of this:
// the layout is in device-independent pixels, which Qt then scales.
#include <cmath>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "tests/ui/window/form_test_support.h"
#include "ui/window/form1_scaling.h"
#include "ui/window/main_form.h"

namespace trelisca {

namespace {

struct Placement {
    const char* name;
    QRect box;
    int fontPixels;
};

// clang-format off
const Placement At96Dpi[] = {
    {"Label1", {56, 136, 23, 22}, 19},    {"Label2", {272, 144, 109, 22}, 19},
    {"Label7", {224, 8, 117, 22}, 19},    {"Label8", {80, 48, 478, 22}, 19},
    {"Label3", {64, 80, 484, 18}, 16},    {"Label4", {152, 104, 269, 18}, 16},
    {"Edit1", {80, 136, 105, 32}, 19},    {"Edit2", {384, 136, 105, 32}, 19},
    {"Button2", {80, 192, 73, 25}, 19},   {"Button1", {192, 136, 73, 33}, 19},
};
const Placement At144Dpi[] = {
    {"Label1", {89, 215, 36, 34}, 30},    {"Label2", {431, 228, 171, 34}, 30},
    {"Label7", {355, 13, 184, 34}, 30},   {"Label8", {127, 76, 755, 34}, 30},
    {"Label3", {101, 127, 756, 28}, 25},  {"Label4", {241, 165, 420, 28}, 25},
    {"Edit1", {127, 215, 166, 51}, 30},   {"Edit2", {608, 215, 166, 51}, 30},
    {"Button2", {127, 304, 116, 40}, 30}, {"Button1", {304, 215, 116, 52}, 30},
};
// clang-format on

}  // namespace

class FormGeometryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UnexpectedModalGuard> modalGuard_;
    std::unique_ptr<TForm1> form_;

    // The resolution whose layout this run expects, named by the test's
    // environment: the screen's own, whatever Qt's scale factor.
    static int ExpectedDpi() { return qEnvironmentVariableIntValue("TRELISCA_TEST_DPI"); }

    QList<QLabel*> Labels() const {
        return {form_->Label1, form_->Label2, form_->Label7, form_->Label8, form_->Label3, form_->Label4};
    }

private slots:
    void initTestCase() {
        modalGuard_ = std::make_unique<UnexpectedModalGuard>();
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const int dpi = ExpectedDpi();
        QVERIFY2(dpi == 96 || dpi == 102 || dpi == 144,
                 qPrintable(QStringLiteral("TRELISCA_TEST_DPI must be 96, 102 or 144, is %1").arg(dpi)));
        QVERIFY2(QFontInfo(form_->Label1->font()).family() == QStringLiteral("Liberation Sans"),
                 "the layout is measured in Liberation Sans (Debian package fonts-liberation)");
    }

    void cleanupTestCase() {
        form_.reset();
        QVERIFY2(modalGuard_->seen.isEmpty(), qPrintable(modalGuard_->seen));
    }

    void scaleRule_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("windowFontPixels");
        QTest::newRow("96 dpi keeps 11") << 96 << 11;
        QTest::newRow("144 dpi: 16.5 rounds away to 17") << 144 << 17;
        QTest::newRow("120 dpi: 13.75 to 14") << 120 << 14;
        QTest::newRow("72 dpi: 8.25 to 8") << 72 << 8;
        QTest::newRow("102 dpi: 11 is 8 points there, kept (not 11.69 to 12)") << 102 << 11;
    }

    void scaleRule() {
        QFETCH(int, dpi);
        QFETCH(int, windowFontPixels);
        QCOMPARE(WindowFontPixelsAt(11, 96, dpi), windowFontPixels);
    }

    void mulDivRoundsHalvesAwayFromZero() {
        QCOMPARE(MulDiv(33, 1, 2), 17);
        QCOMPARE(MulDiv(-33, 1, 2), -17);
        QCOMPARE(MulDiv(31, 1, 2), 16);
        QCOMPARE(MulDiv(80, 19, 12), 127);   // 126.67
        QCOMPARE(MulDiv(136, 19, 12), 215);  // 215.33
        QCOMPARE(MulDiv(2147483647, 19, 19), 2147483647);
    }

    void controls_data() {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("fontPixels");
        const int dpi = ExpectedDpi();
        for (const Placement& placement : dpi == 144 ? At144Dpi : At96Dpi) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2 dpi").arg(QLatin1String(placement.name)).arg(dpi)))
                << placement.box << placement.fontPixels;
        }
    }

    void controls() {
        const QString name = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
        QFETCH(QRect, box);
        QFETCH(int, fontPixels);
        const QWidget* control = form_->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), box);
        QCOMPARE(control->font().pixelSize(), fontPixels);
    }

    void labelTextIsNeverClipped() {
        for (const QLabel* label : Labels()) {
            const QFontMetrics metrics(label->font());
            const QRect ink = metrics.boundingRect(label->text());
            QVERIFY2(ink.left() >= 0 && ink.right() < label->width(), qPrintable(label->objectName()));
            QVERIFY2(metrics.height() <= label->height(), qPrintable(label->objectName()));
        }
    }

    void labelsNeverOverlap() {
        const QList<QLabel*> labels = Labels();
        for (int i = 0; i < labels.size(); ++i) {
            for (int j = i + 1; j < labels.size(); ++j) {
                QVERIFY2(!labels[i]->geometry().intersects(labels[j]->geometry()),
                         qPrintable(labels[i]->objectName() + QStringLiteral(" / ") + labels[j]->objectName()));
            }
        }
    }

    // The toolkit's own texts (the error box, menus) are in the application
    // font, which the platform gives in points: it has the pixel size of
    // those points at the screen's resolution, and a scale factor enlarges it
    // together with the icons and frames beside it.
    void applicationFontKeepsItsSizeUnderScaleFactors() {
        const qreal points = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
        const int pixels = QFontInfo(QApplication::font()).pixelSize();
        const int dpi = ExpectedDpi();
        QVERIFY2(std::abs(pixels - points * dpi / 72) <= 1,
                 qPrintable(QStringLiteral("%1 pixels for %2 points at %3 dpi").arg(pixels).arg(points).arg(dpi)));
    }

    void windowKeepsItsDesignedFrame() {
        // The offscreen platform has no window manager frame: the client
        // area is the whole outer box, and it is never scaled.
        QCOMPARE(form_->frameGeometry(), QRect(288, 94, 682, 358));
    }

    void scrollBarsOnlyWhereControlsReachPastTheWindow() {
        const bool design = ExpectedDpi() != 144;
        QCOMPARE(form_->widget()->size(), design ? QSize(558, 217) : QSize(882, 344));
        // At 144 dpi the controls reach past the unscaled window; the
        // horizontal bar then takes enough height for the vertical one too.
        QTRY_COMPARE(form_->horizontalScrollBar()->isVisible(), !design);
        QCOMPARE(form_->verticalScrollBar()->isVisible(), !design);
    }

    // Where the scaled controls reach past the window (144 dpi), Tab brings
    // each one it focuses fully into view.
    void tabBringsEachControlIntoView() {
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        form_->Edit1->setFocus(Qt::MouseFocusReason);
        for (const QWidget* expected : {static_cast<QWidget*>(form_->Edit2), static_cast<QWidget*>(form_->Button1),
                                        static_cast<QWidget*>(form_->Button2), static_cast<QWidget*>(form_->Edit1)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
            const QRect box(expected->mapTo(form_->viewport(), QPoint(0, 0)), expected->size());
            QVERIFY2(form_->viewport()->rect().contains(box), qPrintable(expected->objectName()));
        }
    }
};

}  // namespace trelisca

TRELISCA_FRAME_TEST_MAIN(trelisca::FormGeometryTest)
#include "form_geometry_test.moc"
