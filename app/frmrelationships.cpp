/*
 * Draws a master/detail diagram and turns mouse and drag events into changes of it. m_diagram
 * holds the boxes, links and selection, while this dialog adds only the box positions, kept in
 * m_positions by box key. Each change goes to m_diagram first and is followed by redraw(), which
 * throws the scene away and builds it anew. Events reach the diagram through an event filter on
 * the view's viewport, which finds the box, line or link under the mouse by calculation and not by
 * asking the scene.
 */
#include "frmrelationships.h"

#include "database/pane/objecttreeimages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// Scene units shared by drawing and hit testing: itemRect(), linePoint(), hitTest() and redraw()
// must all use these same sizes, or clicks would land on other lines than the ones seen.
constexpr qreal boxWidth = 170;
constexpr qreal headerHeight = 22;
constexpr qreal lineHeight = 18;
constexpr qreal sceneSize = 1000;

// Projects the point on the segment and clamps the result to its ends. Here length is the squared
// length; when it is 0 the distance to p1 is returned. For (0,0)-(10,0) and the point (13,4), t is
// 130/100, clamped to 1, so the distance is measured from (10,0) and is 5.
qreal distanceToSegment(const QPointF& point, const QLineF& segment)
{
    const QPointF d = segment.p2() - segment.p1();
    const qreal length = d.x() * d.x() + d.y() * d.y();
    qreal t = length > 0 ? QPointF::dotProduct(point - segment.p1(), d) / length : 0;
    t = std::clamp<qreal>(t, 0, 1);
    return QLineF(point, segment.p1() + t * d).length();
}

} // namespace

TfrmRelationships::TfrmRelationships(const QList<RelationshipObject>& objects,
                                     RelationshipDiagram::FieldSource fields, QWidget* parent)
    : QDialog(parent), m_diagram(std::move(fields))
{
    setObjectName(QStringLiteral("frmRelationships"));
    resize(784, 562);

    auto* toolbar = new QToolBar(this);
    m_delete = toolbar->addAction(tr("Delete"));
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setToolTip(tr("Delete selected link or table"));
    m_clear = toolbar->addAction(tr("Clear"));
    m_clear->setObjectName(QStringLiteral("btnClear"));
    m_delete->setEnabled(false);
    m_clear->setEnabled(false);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_tables = new QTreeWidget(splitter);
    m_tables->setObjectName(QStringLiteral("tvTables"));
    m_tables->setHeaderHidden(true);
    m_tables->setRootIsDecorated(false);
    m_tables->setDragEnabled(true);
    m_tables->setDragDropMode(QAbstractItemView::DragOnly);
    for (const RelationshipObject& object : objects) {
        auto* node = new QTreeWidgetItem(m_tables, {object.name});
        setNodeImage(node, object.image);
    }

    // A fixed scene rectangle keeps the scroll range unchanged while redraw() empties and refills
    // the scene.
    m_scene = new QGraphicsScene(0, 0, sceneSize, sceneSize, this);
    m_view = new QGraphicsView(m_scene, splitter);
    m_view->setObjectName(QStringLiteral("diagRelationships"));
    m_view->setAcceptDrops(true);
    m_view->viewport()->setAcceptDrops(true);
    m_view->viewport()->installEventFilter(this);
    // The event filter opens the popup itself on a right press, after it has moved the selection
    // to what was clicked.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    splitter->setSizes({218, 784 - 218});

    m_popup = new QMenu(this);
    m_popup->addAction(m_delete);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    // One shot per click; a further click while it is running starts the wait again.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TfrmRelationships::Timer1Timer);
    connect(m_delete, &QAction::triggered, this, &TfrmRelationships::btnDeleteClick);
    connect(m_clear, &QAction::triggered, this, &TfrmRelationships::btnClearClick);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (openHelp)
            openHelp(QStringLiteral("tablesetup.html"));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    SetCaption(QString());
}

void TfrmRelationships::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The boxes start at the diagram's top left corner.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
}

// The name goes to the diagram as well as to the window title; an empty name leaves the title
// without a suffix.
void TfrmRelationships::SetCaption(const QString& name)
{
    m_diagram.setTableName(name);
    setWindowTitle(name.isEmpty() ? tr("Master/Detail") : tr("Master/Detail - ") + name);
}

int TfrmRelationships::AddTable(const QString& name, TItemType type)
{
    const int key = m_diagram.AddTable(name, type);
    redraw();
    return key;
}

int TfrmRelationships::FindTable(const QString& name, TItemType type) const
{
    return m_diagram.FindTable(name, type);
}

int TfrmRelationships::AddLink(const TRelationship& relationship)
{
    const int key = m_diagram.AddLink(relationship);
    redraw();
    return key;
}

// Mind the order: the detail's line comes before the master's. All four are plain ints, so the
// compiler won't notice a swap.
bool TfrmRelationships::LinkExists(int masterItem, int detailItem, int detailLine, int masterLine) const
{
    return m_diagram.LinkExists(masterItem, detailItem, detailLine, masterLine);
}

// Replaces whatever the caller's list held; nothing is appended.
void TfrmRelationships::GetRelationships(QList<TRelationship>& list) const
{
    list = m_diagram.GetRelationships();
}

bool TfrmRelationships::Execute(const std::function<int(QDialog&)>& runDialog)
{
    return (runDialog ? runDialog(*this) : exec()) == QDialog::Accepted;
}

// Adds the table that is current in the tree, not one named by the drag data. Returns false, with
// nothing redrawn, when no row is current or the diagram answers with a negative key.
bool TfrmRelationships::dropSelectedTable(const QPointF& at)
{
    const QTreeWidgetItem* selected = m_tables->currentItem();
    if (!selected)
        return false;
    const int key = m_diagram.dropTable(selected->text(0));
    if (key < 0)
        return false;
    // Stored before redraw(), which gives a grid place to a box that has no position yet; a null
    // point leaves the choice to it.
    if (!at.isNull())
        m_positions.insert(key, at);
    redraw();
    return true;
}

// The height follows the number of lines: a box with 3 lines is 22 + 3 * 18 = 76 high. An unknown
// key gives an empty rectangle.
QRectF TfrmRelationships::itemRect(int key) const
{
    const DiagramItem* box = m_diagram.item(key);
    if (!box)
        return {};
    return {m_positions.value(key), QSizeF(boxWidth, headerHeight + lineHeight * qreal(box->lines.size()))};
}

QPointF TfrmRelationships::linePoint(int key, int line) const
{
    const QRectF rect = itemRect(key);
    return {rect.center().x(), rect.top() + headerHeight + lineHeight * (qreal(line) + 0.5)};
}

std::pair<int, int> TfrmRelationships::hitTest(const QPointF& point) const
{
    const QList<DiagramItem>& items = m_diagram.items();
    // Runs backwards because redraw() paints later boxes over earlier ones, so the topmost box
    // wins where they overlap.
    for (qsizetype index = items.size() - 1; index >= 0; --index) {
        const QRectF rect = itemRect(items.at(index).key);
        if (!rect.contains(point))
            continue;
        const qreal offset = point.y() - rect.top() - headerHeight;
        return {items.at(index).key, offset < 0 ? -1 : int(offset / lineHeight)};
    }
    return {-1, -1};
}

void TfrmRelationships::btnDeleteClick()
{
    // The selection is freed a moment later, outside the handler that the diagram's own events run in.
    m_timer->start();
}

void TfrmRelationships::Timer1Timer()
{
    m_timer->stop();
    m_diagram.deleteSelected();
    redraw();
}

void TfrmRelationships::btnClearClick()
{
    m_diagram.clear();
    redraw();
}

void TfrmRelationships::updateButtons()
{
    m_delete->setEnabled(m_diagram.canDelete());
    m_clear->setEnabled(m_diagram.canClear());
}

// Rebuilds the whole scene from m_diagram and m_positions, then updates the buttons. It must
// follow every change to either one.
void TfrmRelationships::redraw()
{
    // This deletes the scene's items, so no pointer to one may be kept across a redraw; the drag
    // state holds a box key for that reason.
    m_scene->clear();
    int placed = 0;
    for (const DiagramItem& box : m_diagram.items()) {
        if (!m_positions.contains(box.key))
            // Three to a row, the middle one lower, so that links between neighbours stay clear of boxes.
            m_positions.insert(box.key, QPointF(20 + (placed % 3) * 240,
                                                20 + (placed / 3) * 260 + (placed % 3 == 1 ? 110 : 0)));
        // Counts boxes that already have a position too, so a new box takes the slot of its place
        // in the list. The fifth box has placed = 4 and goes to x = 20 + 240 = 260, y = 20 + 260 +
        // 110 = 390.
        ++placed;
        const QRectF rect = itemRect(box.key);
        const bool selected = box.key == m_diagram.selectedItem();
        auto* frame =
            m_scene->addRect(rect, QPen(selected ? Qt::blue : Qt::black, selected ? 2 : 1), Qt::white);
        frame->setData(0, box.key);
        m_scene->addRect(QRectF(rect.topLeft(), QSizeF(boxWidth, headerHeight)), QPen(Qt::black),
                         QColor(0xdd, 0xe6, 0xf0));
        auto* caption = m_scene->addSimpleText(box.caption);
        caption->setPos(rect.topLeft() + QPointF(6, 3));
        for (int line = 0; line < box.lines.size(); ++line) {
            const QPointF top = rect.topLeft() + QPointF(0, headerHeight + lineHeight * line);
            if (selected && line == m_diagram.selectedLine())
                m_scene->addRect(QRectF(top, QSizeF(boxWidth, lineHeight)), Qt::NoPen,
                                 QColor(0xcc, 0xe0, 0xff));
            auto* text = m_scene->addSimpleText(box.lines.at(line));
            text->setPos(top + QPointF(6, 1));
        }
    }
    for (const DiagramLink& link : m_diagram.links()) {
        const QRectF from = itemRect(link.beginItem);
        const QRectF to = itemRect(link.endItem);
        // The link leaves from the side that faces the other box. With boxes at x = 20 and x = 260
        // it runs from 190 to 260; equal centres count as left to right.
        const bool leftToRight = from.center().x() <= to.center().x();
        QPointF start = linePoint(link.beginItem, link.beginLine);
        QPointF end = linePoint(link.endItem, link.endLine);
        start.setX(leftToRight ? from.right() : from.left());
        end.setX(leftToRight ? to.left() : to.right());
        const bool selected = link.key == m_diagram.selectedLink();
        m_scene->addLine(QLineF(start, end), QPen(selected ? Qt::blue : Qt::darkGray, selected ? 2 : 1));
        // Shifts each label inward from its box, onto the link's side: in that example "1" starts
        // at 194 and the infinity sign at 246.
        const qreal step = leftToRight ? 4 : -14;
        m_scene->addSimpleText(QStringLiteral("1"))->setPos(start + QPointF(step, -16));
        m_scene->addSimpleText(QString(QChar(0x221E)))->setPos(end + QPointF(leftToRight ? -14 : 4, -16));
    }
    updateButtons();
}

// Returning true keeps the event from the graphics view, so its own mouse and drop handling
// doesn't interfere.
bool TfrmRelationships::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QTreeWidgetItem* selected = m_tables->currentItem();
        // Only drags from this dialog's own tree count, because the table is taken from that
        // tree's current row.
        if (drag->source() == m_tables && selected && m_diagram.canDropTable(selected->text(0)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == m_tables && dropSelectedTable(m_view->mapToScene(drop->position().toPoint())))
            drop->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF point = m_view->mapToScene(mouse->position().toPoint());
        const auto [key, line] = hitTest(point);
        if (key >= 0) {
            m_diagram.selectItem(key, line);
            // A press on the header starts moving the box; a press on a line may start a link
            // instead.
            if (line < 0) {
                m_dragItem = key;
                // Keeps the grabbed spot under the mouse. A box at (20,20) pressed at (50,30)
                // gives the offset (30,10), so moving to (100,100) puts the box at (70,90).
                m_dragOffset = point - m_positions.value(key);
            } else {
                // Only the left button starts a link, so a right press on a line just selects it
                // and opens the menu.
                m_linking = mouse->button() == Qt::LeftButton;
            }
        } else {
            int nearest = -1;
            for (const DiagramLink& link : m_diagram.links()) {
                const QLineF segment(linePoint(link.beginItem, link.beginLine),
                                     linePoint(link.endItem, link.endLine));
                // A link within 4 scene units counts as hit; if several are, the last in the list
                // is taken.
                if (distanceToSegment(point, segment) <= 4)
                    nearest = link.key;
            }
            if (nearest >= 0)
                m_diagram.selectLink(nearest);
            else
                m_diagram.selectItem(-1);
        }
        // Comes before the popup, since it also enables or disables the Delete action that the
        // menu shows.
        redraw();
        if (mouse->button() == Qt::RightButton)
            m_popup->popup(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dragItem >= 0) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_positions.insert(m_dragItem, m_view->mapToScene(mouse->position().toPoint()) - m_dragOffset);
            redraw();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_linking) {
            // Only the end of the link is passed on; its start was given to the diagram by
            // selectItem() at the press. A release outside all boxes passes -1 for both values.
            const auto [key, line] = hitTest(m_view->mapToScene(mouse->position().toPoint()));
            m_diagram.dropLink(key, line);
            redraw();
        }
        // Both states end with any release, whether or not a link was dropped, so the next mouse
        // move drags nothing.
        m_linking = false;
        m_dragItem = -1;
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace tavrin
