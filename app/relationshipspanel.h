#pragma once
// The "Master/Detail" panel (dpRelationships): the relationships of the object
// whose settings were loaded last, in the grid dgRelationship over the rows of
// tblRelationship, with their three flags written straight to the engine, the
// moves that swap Seq, and "Modify...", which redraws them in the
// relationships dialog and puts what the diagram shows into the engine.

#include "mainformarea.h"

#include "database/dbkinds.h"
#include "database/pane/objecttreeengine.h"
#include "frmrelationships.h"

#include <QList>
#include <QString>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrin {

class ProjectObjectList;

struct RelationshipRecord
{
    int Id = 0;
    QString MasterTable;
    QString DetailTable;
    QString MasterFields; // comma text
    QString DetailFields; // comma text
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    int Seq = 0;
};

// The rows behind the grid: record order, shown sorted by Seq.
struct TblRelationship
{
    QList<RelationshipRecord> records;
    int Tag = 1; // the next free Seq for rows that have none
    // Record indexes in display order.
    QList<int> displayOrder() const;
};

// The preview lines of a row: master.field = detail.field per pair, in the quoting given.
QString relationshipPreview(const RelationshipRecord& record, const QuotePair& quotes);

// The objects the relationships dialog offers, kind by kind (tables, views, custom views, reports,
// linked tables, summary reports), alphabetically within a kind, loaded ones only.
QList<RelationshipObject> relationshipObjects(const ProjectObjectList& objects, ObjectTreeEngine& engine,
                                              const std::function<bool(const QString&)>& isLoaded);

class RelationshipsPanel : public MainFormArea
{
    Q_OBJECT
public:
    // The window's panel, created on first use.
    static RelationshipsPanel& of(TMainForm& form);
    explicit RelationshipsPanel(TMainForm& form);

    QTreeWidget* dgRelationship() const { return m_grid; }
    QAction* dxBarBtnRelUp() const { return m_up; }
    QAction* dxBarBtnRelDown() const { return m_down; }
    QAction* dxBarBtnEditRelationships() const { return m_modify; }
    const TblRelationship& tblRelationship() const { return m_table; }

    // Fills the rows with the relationships of the engine's current object (the Master/Detail part of
    // loading an object's settings).
    void LoadRelationships();

    // Ticks a flag of the row at a display index ("Integrity", "Update" or "Delete") and posts it.
    void setFlag(int row, const QString& field, bool value);
    void tblRelationshipAfterPost(const RelationshipRecord& record);
    QString tvRelationshipPreviewGetDisplayText(const RelationshipRecord& record) const;

    // The focused row's display index; -1 when none.
    int focusedRow() const;
    void setFocusedRow(int row);
    void tvRelationshipFocusedRecordChanged();
    void dxBarBtnRelUpClick();
    void dxBarBtnRelDownClick();
    void dxBarBtnEditRelationshipsClick();
    void dxBarBtnRelationshipsClick();
    void dpRelationshipsClose();

    void detachFromWindow() override;

private:
    ObjectTreeEngine* engine() const;
    void swapWith(int row, int other);
    void refreshGrid(int focusRecordId = -1);
    void gridItemChanged(QTreeWidgetItem* item, int column);
    // Puts the diagram's relationships of the table into the engine; the old ones come back when a
    // new one is refused. Returns the error to show (empty on success).
    QString applyRelationships(ObjectTreeEngine& engine, const QString& table,
                               const QList<TRelationship>& relationships,
                               const QList<MasterDetailValues>& kept);

    QWidget* m_widget;
    QTreeWidget* m_grid;
    QAction* m_up;
    QAction* m_down;
    QAction* m_modify;
    TblRelationship m_table;
    bool m_filling = false;
    // The dock hides while the window is destroyed; this connection must not outlive the window.
    QMetaObject::Connection m_dockToggled;
};

} // namespace tavrin
