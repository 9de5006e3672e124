#pragma once
// A vertical property grid: one row per setting, a caption with an optional
// header image on the left and the value's editor on the right, rows grouped
// under category rows. Rows are addressed by handle (VerticalGridRow) and found
// by name or caption without regard to letter case. A value is a QVariant; an
// invalid (null) QVariant stands for "no value".

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

#include <optional>

namespace widgets {

// The editor of a row's value.
enum class RowEditorKind
{
    Text,     // single line; honours readOnly
    Combo,    // fixed list of items
    CheckBox, // checkedValue / uncheckedValue; a null value shows unchecked
    Spin,     // integer with optional bounds
    Font,     // font family names
    Memo,     // multi-line, taller row
    Masked,   // single line shown masked (passwords, keys)
};

struct RowEditor
{
    RowEditor() = default;
    RowEditor(RowEditorKind editorKind) : kind(editorKind) {} // NOLINT(google-explicit-constructor)

    RowEditorKind kind = RowEditorKind::Text;
    QStringList items;          // Combo
    int dropDownRows = 12;      // Combo
    std::optional<int> minimum; // Spin
    std::optional<int> maximum; // Spin
    bool readOnly = false;
    QString checkedValue = QStringLiteral("True");
    QString uncheckedValue = QStringLiteral("False");
    int height = 0; // 0: the default row height (a Memo takes 75)
};

using VerticalGridRow = QTreeWidgetItem*;

class VerticalGrid : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int MemoHeight = 75;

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
    static QVariant value(VerticalGridRow row);
    // Sets the value; valueChanged is emitted when it differs.
    void setValue(VerticalGridRow row, const QVariant& value);
    static QString valueText(VerticalGridRow row);
    static RowEditor editor(VerticalGridRow row);
    void setEditor(VerticalGridRow row, const RowEditor& editor);
    void setRowVisible(VerticalGridRow row, bool visible);
    static bool isRowVisible(VerticalGridRow row);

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Del clears the focused row's value (no value) unless it is read-only.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshDisplay(VerticalGridRow row);
    QList<QIcon> m_images;
    bool m_refreshing = false;
    QPointer<QWidget> m_editor;
};

} // namespace widgets
