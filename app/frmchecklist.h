#pragma once
// A modal list dialog: either items with check boxes (pick several) or a
// three-column list (pick one line, as the project history does).

#include <QDialog>
#include <QIcon>
#include <QList>

class QDialogButtonBox;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTreeWidget;

namespace tavrin {

class TfrmCheckList : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCheckList(QWidget* parent = nullptr);
    ~TfrmCheckList() override;

    // Runs the dialog modally; true when closed with OK.
    bool Execute();

    // Check-list page.
    void showCheckList();
    int addItem(const QString& caption, bool checked = false, bool enabled = true, int imageIndex = -1);
    int addGroup(const QString& caption, int imageIndex = -1);
    int count() const;
    QString caption(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    bool isGroup(int index) const;
    int indexOf(const QString& caption) const;
    bool anyChecked() const;
    void CheckAll();
    void UncheckAll();
    void setImages(const QList<QIcon>& images) { m_images = images; }

    // List page: one line per entry, columns separated by TAB.
    void showList();
    void addLine(const QString& tabSeparated);
    int lineCount() const;
    // The first selected line (0-based), -1 when none is selected.
    int selectedLine() const;
    void selectLine(int index);

    QListWidget* ItemList() const { return m_itemList; }
    QTreeWidget* ItemList2() const { return m_itemList2; }
    QStackedWidget* pcList() const { return m_pcList; }
    QDialogButtonBox* DlgButtons() const { return m_buttons; }
    QMenu* CheckListPopupMenu() const { return m_popup; }

    // The dialog that "Select All" and "Unselect All" act on while it runs.
    static TfrmCheckList* registered();

    // Publishes a dialog as the registered one for the life of the scope.
    class Registration
    {
    public:
        explicit Registration(TfrmCheckList* dialog);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        TfrmCheckList* m_previous;
    };

private:
    void ItemListContextPopup(const QPoint& position);

    QStackedWidget* m_pcList;
    QWidget* m_tsCheckList;
    QWidget* m_tsList;
    QListWidget* m_itemList;
    QTreeWidget* m_itemList2;
    QDialogButtonBox* m_buttons;
    QMenu* m_popup;
    QList<QIcon> m_images;
};

// The main window's "Select All" and "Unselect All": tick or untick every item
// of the registered check-list dialog; nothing when none is registered.
void miSelectAllClick();
void miUnselectAllClick();

} // namespace tavrin
