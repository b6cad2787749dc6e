/*
 * Answers assistive technology's questions about a TEdit by asking the field anew at each call, so
 * the adapter keeps no state of its own to go stale. TEdit's constructor calls the installer,
 * which registers a factory; the toolkit then passes the factory a class name and an object, and
 * gets back an adapter for a TEdit. Text, caret and selection go through the line edit's ordinary
 * functions, while places on screen come from TEdit's CharacterRect and PositionAt, converted
 * between screen and widget coordinates.
 */
#include "ui/window/edit_field_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/window/edit_field.h"

namespace trelisca {
namespace {

// The toolkit's accessible line edit, with positions and extents from the
// field's own geometry. A field that echoes something else than its text
// shows none of it.
class TEditAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(TEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    // The cast needs no check because the constructor takes only a TEdit. Callers use the result
    // without a null test, so the field must still be alive.
    TEdit* Field() const { return static_cast<TEdit*>(object()); }
    bool Shown() const { return Field()->echoMode() == QLineEdit::Normal; }

    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Value) {
            if (Shown()) {
                str = Field()->text();
            } else if (Field()->echoMode() != QLineEdit::NoEcho) {
                // One star stands for each UTF-16 unit, so "abc" reads as "***": the length shows,
                // the characters do not. With NoEcho the string stays empty.
                str = QString(Field()->text().size(), u'*');
            }
        }
        if (str.isEmpty()) str = QAccessibleWidget::text(t);
        return str;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        Field()->setText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = Field()->isReadOnly();
        state.passwordEdit = !Shown();
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // With several base classes, each interface sits at its own address inside the object. The
        // cast must come before the conversion to void*, or the caller would use the wrong base.
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Text interface.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !Field()->hasSelectedText()) return;
        *startOffset = Field()->selectionStart();
        *endOffset = Field()->selectionEnd();
    }
    int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
    // The field holds a single selection, so adding one replaces it.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Field()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        // The field takes a start and a signed length: offsets 2 and 5 give length 3 with the
        // caret at 5, while 5 and 2 give -3, the same characters with the caret at 2.
        if (selectionIndex == 0) Field()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return Field()->cursorPosition(); }
    void setCursorPosition(int position) override { Field()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        if (startOffset > endOffset || !Shown()) return QString();
        return Field()->text().mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        if (!Shown()) return Nothing(startOffset, endOffset);
        // The base class finds the boundaries from this object's text() and characterCount().
        return QAccessibleTextInterface::textBeforeOffset(Offset(offset), type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        if (!Shown()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAfterOffset(Offset(offset), type, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        if (!Shown()) return Nothing(startOffset, endOffset);
        return QAccessibleTextInterface::textAtOffset(Offset(offset), type, startOffset, endOffset);
    }
    int characterCount() const override { return static_cast<int>(Field()->text().size()); }
    // In screen coordinates, where the field draws the character.
    QRect characterRect(int offset) const override {
        const QRect rect = Field()->CharacterRect(offset);
        // A null rectangle means no character, or one too far from the view; it goes back unmoved,
        // without a screen position.
        if (rect.isNull()) return rect;
        return rect.translated(Field()->mapToGlobal(QPoint(0, 0)));
    }
    // Where a click at `point` (in screen coordinates) puts the caret.
    int offsetAtPoint(const QPoint& point) const override {
        // PositionAt clamps to the text, so a point outside it still gives an offset from 0 to the
        // text's length.
        return static_cast<int>(Field()->PositionAt(Field()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The view follows the caret, so scrolling moves it: it ends at startIndex, and any
        // selection is dropped.
        Field()->setCursorPosition(endIndex);
        Field()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // Editable text interface.
    void deleteText(int startOffset, int endOffset) override {
        // The edit is made on a copy and the whole text set again, which puts the caret at the end
        // and clears the undo history.
        Field()->setText(Field()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString& text) override {
        // An offset past the end pads with spaces: inserting "x" at 5 in "abc" leaves two spaces
        // before it.
        Field()->setText(Field()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        Field()->setText(Field()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    // The caret's offset stands for -2.
    int Offset(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    // Offsets of -1 tell hidden text apart from an empty range at 0.
    static QString Nothing(int* startOffset, int* endOffset) {
        *startOffset = *endOffset = -1;
        return QString();
    }
};

QAccessibleInterface* EditFieldAccessible(const QString& className, QObject* object) {
    // The toolkit tries the names of an object's class and its bases in turn, so a class derived
    // from TEdit is also served. Null leaves the object to other factories.
    if (className != QLatin1String(TEdit::staticMetaObject.className())) return nullptr;
    auto* field = qobject_cast<TEdit*>(object);
    return field ? new TEditAccessible(field) : nullptr;
}

}  // namespace

void InstallEditFieldAccessibility() {
    // The static's initializer runs at the first call only, however many fields are constructed.
    static const bool installed = [] {
        QAccessible::installFactory(EditFieldAccessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace trelisca
