#pragma once
// The "Multi-Language Property Editor": one property of every object at a time, a column per project
// language, written back to the engine as phrases; export, import and reset of phrases.

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class TMainForm;
class CaptionCellDelegate;

// What one editable cell stands for: the phrase of an object, attribute and language.
struct TCellProp
{
    QString TableName;
    QString FieldName; // the field, or the chart for the chart properties
    QString PropId;    // the attribute; "TblPageCaption" + page, "FldTagCaption" + value, or the menu id
    QString LangId;
};

// One property of the editor: its id (1 to 20), the engine's attribute code and the caption.
struct CaptionProperty
{
    int id = 0;
    QString code;
    QString caption;
};

// The twenty properties by id; nullptr for any other id.
const CaptionProperty* captionProperty(int id);
// The ids in the order of the property list.
const QList<int>& captionPropertyOrder();
// Whether the id is one of the field properties (2 to 6 and 16 to 20).
bool isFieldCaptionProperty(int id);

class TfrmCaptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCaptions(TMainForm& form, QWidget* parent = nullptr);
    ~TfrmCaptions() override;

    // The editor while ShowPropertyEditor runs it; nullptr otherwise.
    static TfrmCaptions* running();

    // Runs the dialog modally through the window's dialog runner, then closes it (saving, asked).
    int Execute();

    void LoadProperty(int id);
    // Writes the shown property's cells as phrases after asking, when anything changed. False when
    // the user chose not to save (the edits are then dropped).
    bool SaveProperty(int id);

    // The shown property (0 before the first load).
    int currentProperty() const { return m_current; }
    // Selects the property's entry in the list: the shown one is saved (asked) and the new one loaded.
    void selectProperty(int id);
    // Selects the row of the field below the row of the table, scrolling the table's row to the top.
    bool locateField(const QString& table, const QString& field);

    // The toolbar's commands.
    void ExpandAll();
    void CollapseAll();
    void FindChange(const QString& text);
    void FindExit();
    void FindNext();
    void FindPrevious();
    void Reset();
    void Export();
    void Import();

    // Saves the shown property (asked) and stores the window's position; runs once.
    void FormClose();

    // The languages shown, by column (column 1 is the first language).
    QStringList languageIds() const;
    QStringList languageNames() const;
    // The cell of an editable row; nullptr for the first column and rows without cells.
    const TCellProp* cellProp(QTreeWidgetItem* row, int column) const;
    // The choices of the display-field columns for the focused row (ids 16 to 19).
    QStringList displayFieldChoices() const { return m_displayFields; }

    QTreeWidget* tvProperty() const { return m_tvProperty; }
    QTreeWidget* grid() const { return m_grid; }
    QLineEdit* findBox() const { return m_find; }
    QAction* command(const QString& caption) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Language
    {
        QString id;
        QString name;
    };

    void loadLanguages();
    void fillPropertyList();
    void updatePropertyFonts();
    void clearGrid();
    void loadRows(int id);
    void loadObjectRows(int id);
    void loadMenuRows();
    QTreeWidgetItem* addRow(QTreeWidgetItem* parent, const QString& text, const QIcon& icon = {});
    void setCells(QTreeWidgetItem* row, const QString& table, const QString& object, const QString& propId,
                  const QStringList& texts);
    QByteArray snapshot() const;
    void postEdit();
    void writeCells(int id);
    void resetPhrases(int id);
    void gridFocusedNodeChanged(QTreeWidgetItem* row);
    void focusRow(QTreeWidgetItem* row);
    QTreeWidgetItem* findFrom(QTreeWidgetItem* start, bool forward) const;

    TMainForm& m_form;
    QTreeWidget* m_tvProperty = nullptr;
    QTreeWidget* m_grid = nullptr;
    CaptionCellDelegate* m_delegate = nullptr;
    QLineEdit* m_find = nullptr;
    QHash<QString, QAction*> m_commands;
    QList<Language> m_languages;
    QHash<QTreeWidgetItem*, QMap<int, TCellProp>> m_cells;
    QStringList m_displayFields;
    QString m_findText;
    QByteArray FOld;
    QByteArray FNew;
    int m_current = 0;
    bool m_selecting = false;
    bool m_closed = false;
};

} // namespace tavrin
