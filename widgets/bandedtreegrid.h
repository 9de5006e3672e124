#pragma once
// A tree grid with bands: a row of band captions above the column captions,
// each band spanning its columns; a band may be hidden (with its columns) or
// renamed at any time, and the first band may be fixed at the left. Cells hold
// texts only, so that the areas read and write them like any tree widget's and
// a dump of the grid is a dump of texts; check cells show "True" and "False" as
// ticked and unticked boxes, the empty text as not applicable (nothing drawn, or
// the undecided box where the column allows a grey state). Check cells are never
// edited in place: the owner handles the mouse-up. Columns are found by name, so
// that no rule depends on a fixed position. Dragging and dropping rows is left
// to the owner through hooks; the grid moves nothing by itself.
//
// The columns of a fixed band (they come first) stay in place when the grid
// scrolls sideways: an overlay view on the same model and selection model draws
// them over the left edge, scrolls up and down with the grid, follows its column
// widths and expanded rows, and passes its clicks, edits, drags and menus on to
// the grid's hooks and signals, so owners see one grid.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class QWidget;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QTreeView;

namespace tavrin {

class FrozenBandView;

class BandedTreeGrid : public QTreeWidget
{
    Q_OBJECT
public:
    enum class Editor
    {
        ReadOnly,    // no editor
        Text,        // line editor
        ButtonText,  // line editor with an ellipsis button (buttonClicked)
        Spin,        // whole numbers within spinMinimum..spinMaximum
        FixedList,   // drop-down of the column's items only
        OpenList,    // drop-down of the column's items or any typed text
        PictureList, // drop-down of the column's items with their pictures
        Check,       // "True"/"False"/"", toggled by the owner on mouse-up
    };

    struct Band
    {
        QString caption;
        bool fixed = false;
    };

    struct Column
    {
        QString name; // component name; rules find the column by it
        QString caption;
        int band = 0;
        Editor editor = Editor::ReadOnly;
        bool allowGrayed = false; // an empty check cell draws as undecided
        int spinMinimum = 0;
        int spinMaximum = 0;
        QStringList items;
        int visibleItems = 8;
        bool editOnFirstClick = false;
        bool clearOnDelete = false; // the Delete key empties the cell, open or not
        int width = 100;
    };

    explicit BandedTreeGrid(QWidget* parent = nullptr);
    ~BandedTreeGrid() override;

    // Bands first, then columns in their order.
    void setBands(const QList<Band>& bands);
    int bandCount() const { return int(m_bands.size()); }
    QString bandCaption(int band) const;
    void setBandCaption(int band, const QString& caption);
    bool isBandVisible(int band) const;
    // Hides or shows a band with every column of it.
    void setBandVisible(int band, bool visible);
    bool isBandFixed(int band) const;

    // Appends a column; returns its position.
    int addColumn(const Column& column);
    // Removes every row and column (the bands stay until setBands).
    void clearColumns();
    const Column& columnDefinition(int position) const;
    // The position of the column of that name; -1 when none.
    int columnPosition(const QString& name) const;
    QString columnName(int position) const;
    void setColumnCaption(int position, const QString& caption);
    void setColumnItems(int position, const QStringList& items);
    // Shows a column unless its band is hidden.
    void setColumnShown(int position, bool shown);
    bool isColumnShown(int position) const;
    // Where a band's caption is drawn, in the header's coordinates (the band row is the header's top
    // strip); empty when hidden.
    QRect bandRect(int band) const;
    int bandRowHeight() const;
    // Whether the header keeps its band row (on by default); a grid of one band may do without it.
    void setBandRowShown(bool shown);
    // The overlay holding the fixed band's columns in place; null while no band is fixed.
    QTreeView* frozenView() const;

    // Decides whether a cell opens an editor (besides the column's editor kind).
    void setCellEditable(std::function<bool(QTreeWidgetItem*, int)> decide)
    {
        m_cellEditable = std::move(decide);
    }
    // Decides whether a drag may start from a row pressed in a column.
    void setDragStart(std::function<bool(QTreeWidgetItem*, int)> decide) { m_dragStart = std::move(decide); }
    // Decides whether a drop is accepted over a row (null: the background) and whether the pointer is in
    // the row's indent area.
    void setDropAccept(std::function<bool(QTreeWidgetItem*, bool)> decide)
    {
        m_dropAccept = std::move(decide);
    }
    // Carries out an accepted drop over a row (null: the background).
    void setDropHandler(std::function<void(QTreeWidgetItem*)> handler) { m_drop = std::move(handler); }
    // Runs at the end of every drag the grid started, dropped or not.
    void setDragEnd(std::function<void()> handler) { m_dragEnd = std::move(handler); }

    // Whether a point of the viewport lies in the indent area left of a row's first cell.
    bool isIndentArea(const QPoint& position) const;
    // Opens the editor of a cell when its column has one and the cell allows it.
    bool editCell(QTreeWidgetItem* item, int position);
    // Every row gets the flags that let the grid open its editors.
    static void prepareRow(QTreeWidgetItem* item);
    // Sizes every shown column to its content.
    void bestFitAll();
    // Sizes the shown columns to fill the viewport.
    void autoWidth();

    bool canEdit(QTreeWidgetItem* item, int position) const;
    // The in-place editor while one is open; null otherwise.
    QWidget* openEditor() const;
    // Puts a value into the open editor of a text or list cell, as if typed.
    bool setOpenEditorText(const QString& text);
    // Posts the open editor's value to its cell and closes the editor.
    void finishEditing();

signals:
    // The in-place editor's value changed (every keystroke or choice).
    void editValueChanged(QTreeWidgetItem* item, int column, const QString& value);
    // The in-place editor closed.
    void edited(QTreeWidgetItem* item, int column);
    // A drop-down list closed on a choice.
    void listClosed(QTreeWidgetItem* item, int column, const QString& value);
    // The ellipsis button of a ButtonText cell.
    void buttonClicked(QTreeWidgetItem* item, int column);
    // A mouse button was released over a cell.
    void cellMouseUp(QTreeWidgetItem* item, int column, Qt::MouseButton button);
    // The context menu was asked for over a column caption (-1: no column), at a global position.
    void headerMenuRequested(int column, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class BandedTreeGridDelegate;
    friend class FrozenBandView;
    bool acceptsDropAt(const QTreeView* view, const QPoint& position, QTreeWidgetItem** target) const;
    bool isDragSource(const QObject* source) const;
    // Shared by the grid and its overlay.
    void pressed(QTreeWidgetItem* item, int column, Qt::MouseButton button);
    bool dragMayStart() const;
    void dragEnded();
    void dragEntered(QDragEnterEvent* event);
    void draggedOver(const QTreeView* view, QDragMoveEvent* event);
    void dropped(const QTreeView* view, QDropEvent* event);
    // Width of the shown columns of fixed bands; 0 when there are none.
    int fixedWidth() const;
    // Creates the overlay once a band is fixed.
    void makeFrozenView();
    // Gives the overlay the grid's shown fixed columns and widths, and places it.
    void syncFrozenView();
    void placeFrozenView();

    QList<Band> m_bands;
    bool m_bandRowShown = true;
    QList<bool> m_bandVisible;
    QList<Column> m_columns;
    QList<bool> m_columnShown;
    int m_pressColumn = -1;
    QPointer<QWidget> m_editor;
    // Cell sizes by column and text while bestFitAll measures; empty otherwise.
    QHash<QPair<int, QString>, QSize> m_fitSizes;
    bool m_fitting = false;
    FrozenBandView* m_frozen = nullptr;
    std::function<bool(QTreeWidgetItem*, int)> m_cellEditable;
    std::function<bool(QTreeWidgetItem*, int)> m_dragStart;
    std::function<bool(QTreeWidgetItem*, bool)> m_dropAccept;
    std::function<void(QTreeWidgetItem*)> m_drop;
    std::function<void()> m_dragEnd;
};

} // namespace tavrin
