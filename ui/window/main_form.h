// The main window: six labels, the input field Edit1 for n, the result field
// Edit2 and the buttons "Calcola" and "<-- Esci", built from the fixed
// description in form1_layout. The three handlers are the window's whole
// behaviour; everything else is fixed data.
#pragma once

#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace trelisca {

class Form1Keyboard;

class TForm1 : public QScrollArea {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

    // Exit action: asks the frame to quit and returns at once.
    void Button2Click(QObject* sender);
    // Compute action: Edit1's text -> n -> E(n) -> three-decimal text in
    // Edit2, which is made visible before it receives the text.
    void Button1Click(QObject* sender);
    // Input changed: hides the result field, which keeps its text.
    void Edit1Change(QObject* sender);

    // Resizes the window so that its outer size, frame included, is the
    // designed one, and puts the frame at the designed position. Called again
    // once, when the window manager's frame is first known; without a frame
    // the client area takes the whole size.
    void ApplyOuterGeometry();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    // Scrolls as little as needed to show the whole of `control`, or its
    // top-left part when it is larger than the view.
    void ScrollIntoView(const QWidget& control);
    // The least size that keeps the frame's buttons, both scroll bars with
    // their arrows and slider, and any one control that takes the focus
    // usable.
    void SetMinimumSize(const std::vector<QWidget*>& tabOrder);

    Form1Keyboard* keyboard_ = nullptr;
    bool activated_ = false;
    bool focusShownOnActivation_ = false;  // the first activation scrolled to the focus
    QMargins appliedFrame_;
    bool frameSettled_ = false;  // the designed size was applied around a real frame
};

// The main window, set by CreateMainForm before its construction starts.
inline TForm1* Form1 = nullptr;

}  // namespace trelisca
