#pragma once
// TfrmDbTree: a tree dialog over a self-referencing table whose columns are
// bound by field name. The menu editor is its one use, over tblMenu; the
// dialog shows the rows and hands every change to the table's own methods.

#include "menumodel.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>

#include <functional>

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class TfrmDbTree : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDbTree(TblMenu& table, QWidget* parent = nullptr);

    // Bindings: each holds a field name of the table (empty: not bound).
    QString KeyField;
    QString ParentField;
    QString ListField;
    QString ListFieldCaption;
    QString TextField;
    QString TextFieldCaption;
    QString TextEditableField;
    QString SeqField;
    QString LevelField;
    QString BoolField;
    QString BoolField2;
    QString BoolField2Caption;
    QString BoolField3;
    QString BoolField3Caption;
    QString IconClassField;
    QString IconClassFieldCaption;
    QString NavbarField;
    QString NavbarFieldCaption;
    QString ItemDescription;
    bool ShowCheckBox = false;
    bool ShowCancelButton = false;
    bool ShowButtons = true;
    int DefaultImageIndex = 2;

    // Set by the caller: shows a modal dialog (tests answer instead of a person), reads and writes
    // FilterMenuItems, shows a warning, opens the multi-language editor.
    std::function<int(QDialog&)> runDialog;
    std::function<bool()> readFilterSetting;
    std::function<void(bool)> writeFilterSetting;
    std::function<void(const QString&)> showWarning;
    std::function<void()> showMultiLanguage;

    // Applies the bindings: columns, captions and the buttons that the bindings show.
    void setUp();
    // Shows the dialog; on OK posts and saves the levels; true on OK.
    bool Execute();
    // What showing the dialog does before the user works in it.
    void FormShow();
    void SaveNodeLevels();

    QTreeWidget* tlMain() const { return m_tree; }
    QLineEdit* edSearch() const { return m_search; }
    QAction* button(const QString& caption) const { return m_buttons.value(caption); }
    // The visible columns' captions, left to right.
    QStringList visibleColumns() const;
    int columnOf(const QString& field) const;

    // The focused item's key; nullopt when none.
    std::optional<int> focusedId() const;
    void focusId(int id);
    // Rebuilds the tree from the table.
    void refresh();
    void refreshButtons();

    // Toolbar and editing.
    void addClick(bool child);
    void deleteClick();
    void editClick();
    void moveClick(const QString& caption);
    void showCheckedClick();
    void searchChanged(const QString& text);
    void toggleCheckImage(int id);
    // A cell edited by the user (or a check box clicked): the value goes to the table.
    void cellEdited(int id, const QString& field, const QVariant& value);
    bool cellEditable(int id, const QString& field) const;
    void selectAll(const QString& field, bool checked);
    // The tree's incremental search on the URL column: the letters typed so far.
    void incrementalSearch(const QString& typed);
    // Where a dragged item is dropped: as a child of a parent (-1: top level) at an index.
    void dropItem(int id, int parentId, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* itemOf(int id) const;
    void fillRow(QTreeWidgetItem* item, const MenuRow& row);
    void paintUrl(QTreeWidgetItem* item);
    void itemChanged(QTreeWidgetItem* item, int column);

    TblMenu& m_table;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QHash<QString, QAction*> m_buttons;
    QStringList m_columnFields;
    bool m_filling = false;
    QString m_typed;
    QElapsedTimer m_lastKey;
};

} // namespace tavrin
