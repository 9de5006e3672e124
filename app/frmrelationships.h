#pragma once
// TfrmRelationships: the objects of the project on the left, and on the right
// a diagram (drawn on a QGraphicsScene over RelationshipDiagram) in which the
// user drops objects and draws links from a master field to a detail field.

#include "relationshipdiagram.h"

#include <QDialog>
#include <QHash>
#include <QPointF>

#include <functional>

class QAction;
class QGraphicsScene;
class QGraphicsView;
class QMenu;
class QTimer;
class QTreeWidget;

namespace tavrin {

// One object the dialog offers, with its image.
struct RelationshipObject
{
    QString name;
    int image = 0;
};

class TfrmRelationships : public QDialog
{
    Q_OBJECT
public:
    TfrmRelationships(const QList<RelationshipObject>& objects, RelationshipDiagram::FieldSource fields,
                      QWidget* parent = nullptr);

    void SetCaption(const QString& name);
    int AddTable(const QString& name, TItemType type);
    int FindTable(const QString& name, TItemType type) const;
    int AddLink(const TRelationship& relationship);
    bool LinkExists(int masterItem, int detailItem, int detailLine, int masterLine) const;
    void GetRelationships(QList<TRelationship>& list) const;
    // Shows the dialog modally through the runner (tests answer instead of a person); true on OK.
    bool Execute(const std::function<int(QDialog&)>& runDialog);
    // Opens a page of the help; the Help button asks for the table set-up page.
    std::function<void(const QString& page)> openHelp;

    RelationshipDiagram& diagram() { return m_diagram; }
    QTreeWidget* tvTables() const { return m_tables; }
    QGraphicsView* diagRelationships() const { return m_view; }
    QGraphicsScene* scene() const { return m_scene; }
    QAction* btnDelete() const { return m_delete; }
    QAction* btnClear() const { return m_clear; }
    QTimer* Timer1() const { return m_timer; }

    // Dropping the list's selected object on the diagram; false when refused.
    bool dropSelectedTable(const QPointF& at = {});
    // Where a box is drawn, and the line of a box under a scene point (-1: none).
    QRectF itemRect(int key) const;
    QPointF linePoint(int key, int line) const;
    // The box and its line under a scene point; box -1 when none.
    std::pair<int, int> hitTest(const QPointF& point) const;

    void btnDeleteClick();
    void Timer1Timer();
    void btnClearClick();

    // Redraws the scene from the diagram and refreshes the buttons.
    void redraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();

    RelationshipDiagram m_diagram;
    QTreeWidget* m_tables;
    QGraphicsView* m_view;
    QGraphicsScene* m_scene;
    QAction* m_delete;
    QAction* m_clear;
    QMenu* m_popup;
    QTimer* m_timer;
    QHash<int, QPointF> m_positions;
    int m_dragItem = -1; // box moved with the mouse
    QPointF m_dragOffset;
    bool m_linking = false; // a link drawn from the selected line
};

} // namespace tavrin
