#pragma once
// A vertical property grid: one row per setting, a caption with an optional
// header image on the left and the value's editor on the right, rows grouped
// under category rows. Rows are addressed by handle (VerticalGridRow) and found
// by name or caption without regard to letter case. A value is a QVariant; an
// invalid (null) QVariant stands for "no value".
//
// Rows whose name is a prefix plus an engine property name ("vgrTblAdd" for
// TblAdd) are bound by name: boundProperty gives the property, loadBoundRows
// fills them from a getter. In multi-record mode the grid shows one value
// column per record (the rows are the properties, the columns the records).

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <functional>
#include <optional>

namespace widgets {

// The editor of a row's value.
enum class RowEditorKind
{
    Text,     // single line; honours readOnly; up to two buttons at its right
    Combo,    // list of items, fixed or open (editableList) for typed text
    CheckBox, // checkedValue / uncheckedValue; a null value shows unchecked
    Spin,     // integer with optional bounds
    Font,     // font family names
    Memo,     // multi-line, taller row
    Masked,   // single line shown masked (passwords, keys)
    Float,    // floating-point number with optional bounds
    Color,    // colour list, open for typed colours, "inherit" for no value; the value's text
              // form comes from setColorTexts; a "..." button (buttonClicked 0) asks for a custom one
};

struct RowEditor
{
    RowEditor() = default;
    RowEditor(RowEditorKind editorKind) : kind(editorKind) {} // NOLINT(google-explicit-constructor)

    RowEditorKind kind = RowEditorKind::Text;
    QStringList items;          // Combo
    QVariantList itemData;      // Combo: what each item carries (a code), by position; may be shorter
    bool editableList = false;  // Combo: typed text that is no item is kept as typed
    int buttons = 0;            // Text: buttons at the right of the editor (buttonClicked)
    bool nullInactive = false;  // CheckBox: a null value shows the inactive (partial) state
    int dropDownRows = 12;      // Combo
    std::optional<int> minimum; // Spin, Float
    std::optional<int> maximum; // Spin, Float
    bool readOnly = false;
    QString checkedValue = QStringLiteral("True");
    QString uncheckedValue = QStringLiteral("False");
    int height = 0; // 0: the default row height (a Memo takes 75)
    // Text, Combo: typed text posts on every key release when the grid does so; off, only the text
    // left when editing ends is posted (for values that must not pass through half-typed states).
    bool postWhileTyping = true;
};

using VerticalGridRow = QTreeWidgetItem*;

class VerticalGrid : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int MemoHeight = 75;
    static constexpr int NoTag = -1;

    explicit VerticalGrid(QWidget* parent = nullptr);

    // --- Rows ---
    VerticalGridRow addCategory(const QString& name, const QString& caption,
                                VerticalGridRow parent = nullptr);
    VerticalGridRow addRow(const QString& name, const QString& caption, const RowEditor& editor = {},
                           VerticalGridRow parent = nullptr);
    void removeRow(VerticalGridRow row);
    void clearRows();
    // Every row (categories included) in grid order, depth first.
    QList<VerticalGridRow> allRows() const;
    // The editor rows in grid order.
    QList<VerticalGridRow> editorRows() const;
    QList<VerticalGridRow> childRows(VerticalGridRow row) const;
    // Letter case ignored; null when there is none.
    VerticalGridRow findRow(const QString& name) const;
    VerticalGridRow findRowByCaption(const QString& caption) const;

    // --- Row properties ---
    static bool isCategory(VerticalGridRow row);
    static QString rowName(VerticalGridRow row);
    static QString caption(VerticalGridRow row);
    void setCaption(VerticalGridRow row, const QString& caption);
    static int tag(VerticalGridRow row);
    static void setTag(VerticalGridRow row, int tag);
    static int headerImage(VerticalGridRow row); // -1: none
    void setHeaderImage(VerticalGridRow row, int image);
    // The value of the first record, or of the given one in multi-record mode.
    static QVariant value(VerticalGridRow row, int record = 0);
    // Sets the value; valueChanged (and recordValueChanged) is emitted when it differs.
    void setValue(VerticalGridRow row, const QVariant& value, int record = 0);
    static QString valueText(VerticalGridRow row, int record = 0);
    static RowEditor editor(VerticalGridRow row);
    void setEditor(VerticalGridRow row, const RowEditor& editor);
    // The list of a Combo row (drop-downs filled when they open: see dropDownShowing).
    void setItems(VerticalGridRow row, const QStringList& items);
    void setReadOnly(VerticalGridRow row, bool readOnly);
    void setRowVisible(VerticalGridRow row, bool visible);
    static bool isRowVisible(VerticalGridRow row);
    // Enables or greys out a row and, for a category, every row below it. A greyed row is
    // read-only and a greyed category is collapsed; enabling clears the style, makes editor rows
    // editable again (unless read-only of their own) and expands categories.
    void setRowsEnabled(VerticalGridRow row, bool enabled);
    static bool isRowEnabled(VerticalGridRow row);
    // Places a row under another category (nullptr: the top level), after `after` or last.
    void moveRow(VerticalGridRow row, VerticalGridRow category, VerticalGridRow after = nullptr);
    // The engine property of a row bound by name: its name without "vgr" when it begins with
    // `prefix` ("vgrTbl" gives "TblAdd" for "vgrTblAdd"), else empty.
    static QString boundProperty(VerticalGridRow row, const QString& prefix);
    // Sets every bound editor row from `get` (given the property name).
    void loadBoundRows(const QString& prefix, const std::function<QVariant(const QString&)>& get);

    // --- Behaviour ---
    // The whole grid enabled with its normal look, or disabled and shown grey.
    void setGridEnabled(bool enabled);
    bool isGridEnabled() const { return m_gridEnabled; }
    // A check box whose value is null cannot be toggled.
    void setNullChecksLocked(bool locked) { m_nullChecksLocked = locked; }
    // Every key release in a text editor posts its text (valueChanged while the user types).
    void setPostOnKeyRelease(bool post) { m_postOnKeyRelease = post; }
    bool postOnKeyRelease() const { return m_postOnKeyRelease; }
    // Rows with this tag hold integers: only a text that converts to a whole number within the row's
    // bounds (64-bit when the row has none) is written, as an int when it fits one; a text that
    // does not is reported once through integerRejected when editing ends, after the value from
    // before editing was put back.
    void setIntegerTag(int tag) { m_integerTag = tag; }
    int integerTag() const { return m_integerTag; }
    // How Color rows show and read their values (a colour number and its text); without them
    // the value is the text.
    void setColorTexts(std::function<QString(const QVariant&)> toText,
                       std::function<QVariant(const QString&)> fromText)
    {
        m_colorToText = std::move(toText);
        m_colorFromText = std::move(fromText);
    }
    QString colorText(const QVariant& value) const;
    // What a Color row shows for no value ("inherit" unless set).
    void setColorNullText(const QString& text) { m_colorNullText = text; }
    // The open in-place editor, if any.
    QWidget* inPlaceEditor() const { return m_editor; }
    // One value column per record; 1 is the normal single-value grid.
    void setRecordCount(int count);
    int recordCount() const;
    void setRecordCaption(int record, const QString& caption);
    // Greys out a button of a text row with the reason as its tool tip; an empty reason enables it.
    static void setButtonDisabled(VerticalGridRow row, int button, const QString& reason);
    static QString buttonDisabledReason(VerticalGridRow row, int button);
    // What a click on a text row's button does (emits buttonClicked unless the button is greyed).
    void pressButton(VerticalGridRow row, int button)
    {
        if (buttonDisabledReason(row, button).isEmpty())
            emit buttonClicked(row, button);
    }
    // Posts an open editor's text as the user typed it (used by the editors themselves); `final`
    // when editing ends.
    void postTyped(VerticalGridRow row, int record, const QString& text, bool final);
    // An editor opens on the row: its value is remembered for an entry that is refused.
    void beginEditing(VerticalGridRow row, int record);
    // Editing of an integer row ended on a text that is no whole number in range.
    void rejectInteger(VerticalGridRow row, int record, const QString& text);

    // --- Look and focus ---
    void setImages(const QList<QIcon>& images);
    void setHeaderWidth(int width);
    int headerWidth() const;
    VerticalGridRow focusedRow() const { return currentItem(); }
    void focusRow(VerticalGridRow row, bool openEditor = false);
    // Posts and closes the open in-place editor, if any.
    void closeInPlaceEditor();
    void rememberEditor(QWidget* editor) { m_editor = editor; }

signals:
    // A value changed through setValue or an editor.
    void valueChanged(QTreeWidgetItem* row);
    // A left click on the header image of a row.
    void headerImageClicked(QTreeWidgetItem* row);
    // The value of one record changed (also in single-record mode, record 0).
    void recordValueChanged(QTreeWidgetItem* row, int record);
    // A button of a text row was pressed (0: the first).
    void buttonClicked(QTreeWidgetItem* row, int button);
    // A drop-down row's editor opens: its list may be filled now (setItems).
    void dropDownShowing(QTreeWidgetItem* row);
    // An integer row was left with a text that is no integer; nothing was written.
    void integerRejected(QTreeWidgetItem* row, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Del clears the focused row's value (no value) unless it is read-only.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshDisplay(VerticalGridRow row);
    void applyFlags(VerticalGridRow row);
    void applyStyle(VerticalGridRow row);
    QList<QIcon> m_images;
    bool m_refreshing = false;
    bool m_gridEnabled = true;
    bool m_nullChecksLocked = false;
    bool m_postOnKeyRelease = false;
    int m_integerTag = NoTag;
    struct Editing
    {
        VerticalGridRow row;
        int record;
        QVariant before;
    };
    std::optional<Editing> m_editing;
    QPointer<QWidget> m_editor;
    std::function<QString(const QVariant&)> m_colorToText;
    std::function<QVariant(const QString&)> m_colorFromText;
    QString m_colorNullText = QStringLiteral("inherit");
};

} // namespace widgets
