/*
 * Builds the tree's icons from small SVG texts put together from shared parts, and renders each
 * one when it is first asked for. Two tables map an index to its SVG text; the icon functions look
 * in a cache first and render from the table on a miss, while the SVG and index list functions
 * read the table without rendering. The node functions keep the index in the item's data, so it
 * can be read back later, which an icon does not allow. Rendering uses QPixmap and so needs a
 * running GUI application and its main thread.
 */
#include "objecttreeimages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>
#include <QTreeWidgetItem>

namespace tavrin {

namespace {

// Colours of the set: one per kind of object, the same in the group folder and the object.
const QByteArray blue = "#2f6fb5";
const QByteArray green = "#3d8b3d";
const QByteArray teal = "#1f8a8a";
const QByteArray orange = "#d97a1c";
const QByteArray purple = "#7a4fb0";
const QByteArray grey = "#6b7280";
const QByteArray red = "#d23b3b";
const QByteArray gold = "#c9961a";

// Every part is drawn in this 16 by 16 coordinate space. The body must be complete SVG elements,
// and a drawing is wrapped once, after all its parts are joined.
QByteArray svg(const QByteArray& body)
{
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)" + body +
           "</svg>";
}

// Returns a fragment that still needs svg() around it. The half coordinates keep lines sharp at 16
// pixels: a line of width 1 centred on 1.5 covers exactly the pixel from 1 to 2.
QByteArray grid(const QByteArray& colour)
{
    return R"(<rect x="1.5" y="2.5" width="13" height="11" rx="1" fill="#fff" stroke=")" + colour +
           R"("/><rect x="1.5" y="2.5" width="13" height="3" fill=")" + colour +
           R"("/><path d="M1.5 9.5h13M6 5.5v8M10.5 5.5v8" stroke=")" + colour + R"(" fill="none"/>)";
}

QByteArray folder(const QByteArray& colour)
{
    return R"(<path d="M1 4.5V13a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V6a1 1 0 0 0-1-1H7.5L6 3.5H2A1 1 0 0 0 1 4.5z" fill=")" +
           colour + R"("/><rect x="4.5" y="7.5" width="7" height="4.5" fill="#fff" opacity=".85"/>)";
}

// The outline runs from x 3.5 to 12.5 and y 1.5 to 14.5 with the top right corner cut for the
// fold, so marks added by callers start below y 5.
QByteArray document(const QByteArray& colour)
{
    return R"(<path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke=")" + colour +
           R"("/><path d="M9.5 1.5v3h3" fill="none" stroke=")" + colour + R"("/>)";
}

// Must come last in a drawing, since SVG paints later elements on top. It covers 8.5 to 15.5 both
// ways, which is why the report drawings with an error leave out or shorten the marks in that
// corner.
QByteArray errorBadge()
{
    return R"(<circle cx="12" cy="12" r="3.5" fill=")" + red +
           R"("/><path d="M10.5 10.5l3 3M13.5 10.5l-3 3" stroke="#fff" stroke-width="1.3"/>)";
}

// The second link is painted after the first, and its white fill hides the part where they
// overlap.
QByteArray linkBadge()
{
    return R"(<rect x="8.5" y="10.5" width="4" height="2.6" rx="1.3" fill="#fff" stroke=")" + grey +
           R"(" stroke-width="1.2"/><rect x="11" y="12" width="4" height="2.6" rx="1.3" fill="#fff" stroke=")" +
           grey + R"(" stroke-width="1.2"/>)";
}

// Unlike the other parts, this returns a finished SVG, so it must not be wrapped again. The tick
// and the hot colours are independent, which gives the four state images.
QByteArray checkBox(bool ticked, bool hot)
{
    // The conversion to QByteArray is needed for the joining: a literal and a plain character
    // pointer cannot be added with +.
    QByteArray body = R"(<rect x="2.5" y="2.5" width="11" height="11" rx="2" fill=")" +
                      QByteArray(hot ? "#eef4fb" : "#fff") + R"(" stroke=")" + (hot ? blue : grey) + R"("/>)";
    if (ticked)
        body +=
            R"(<path d="M4.5 8.2l2.3 2.3 4.7-5" fill="none" stroke=")" + green + R"(" stroke-width="2"/>)";
    return svg(body);
}

// The one table of images: index → drawing.
const QMap<int, QByteArray>& images()
{
    // Built once, on the first call, from the colour constants above. A call from the static
    // initialisation of another source file could come before those constants are set.
    static const QMap<int, QByteArray> table{
        {image::Other, svg(document(grey))},
        {image::Database,
         svg(R"(<path d="M2.5 3.5v9c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2v-9" fill="#dbe8f7" stroke=")" + blue +
             R"("/><ellipse cx="8" cy="3.5" rx="5.5" ry="2" fill=")" + blue +
             R"("/><path d="M2.5 8c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2" fill="none" stroke=")" + blue + R"("/>)")},
        {image::Field, svg(R"(<rect x="2.5" y="5.5" width="11" height="5" rx="1" fill="#dbe8f7" stroke=")" +
                           blue + R"("/><path d="M5 8h6" stroke=")" + blue + R"("/>)")},
        {image::Table, svg(grid(blue))},
        {image::View, svg(grid(green) + R"(<circle cx="11.5" cy="11.5" r="3" fill="#fff" stroke=")" + green +
                          R"("/><circle cx="11.5" cy="11.5" r="1.2" fill=")" + green + R"("/>)")},
        {image::TablesGroup, svg(folder(blue))},
        {image::ViewsGroup, svg(folder(green))},
        {image::KeyField,
         svg(R"(<circle cx="5" cy="8" r="3" fill="none" stroke=")" + gold +
             R"(" stroke-width="1.8"/><path d="M8 8h6M12 8v2.5M14 8v2" fill="none" stroke=")" + gold +
             R"(" stroke-width="1.8"/>)")},
        {image::ReportsGroup, svg(folder(orange))},
        {image::SummaryReport,
         svg(document(orange) + R"(<path d="M5.5 12.5v-3M8 12.5v-5M10.5 12.5v-2" stroke=")" + orange +
             R"(" stroke-width="1.6"/>)")},
        {image::CustomViewsGroup, svg(folder(teal))},
        {image::CustomView,
         svg(grid(teal) + R"(<path d="M11 9.5l-1.5 2 1.5 2M13 9.5l1.5 2-1.5 2" fill="#fff" stroke=")" + teal +
             R"("/>)")},
        {image::SummaryReportError, svg(document(orange) + R"(<path d="M5.5 12.5v-3M8 12.5v-5" stroke=")" +
                                        orange + R"(" stroke-width="1.6"/>)" + errorBadge())},
        {image::CustomViewError, svg(grid(teal) + errorBadge())},
        {image::CrosstabReport,
         svg(document(orange) + R"(<path d="M5 7.5h6M5 10h6M5 12.5h6M7.5 6v7.5" stroke=")" + orange +
             R"(" fill="none"/>)")},
        {image::CrosstabReportError, svg(document(orange) + R"(<path d="M5 7.5h6M5 10h4M7.5 6v5" stroke=")" +
                                         orange + R"(" fill="none"/>)" + errorBadge())},
        {image::Chart, svg(R"(<path d="M1.5 14.5h13" stroke=")" + grey +
                           R"("/><rect x="2.5" y="8.5" width="3" height="5" fill=")" + orange +
                           R"("/><rect x="6.5" y="4.5" width="3" height="9" fill=")" + orange +
                           R"("/><rect x="10.5" y="6.5" width="3" height="7" fill=")" + orange + R"("/>)")},
        {image::CustomFilesGroup, svg(folder(purple))},
        {image::CustomFile, svg(document(purple) + R"(<path d="M5.5 7.5h5M5.5 10h5M5.5 12.5h3" stroke=")" +
                                purple + R"(" fill="none"/>)")},
        {image::LinkedTablesGroup, svg(folder(grey))},
        {image::LinkedTable, svg(grid(grey) + linkBadge())},
        {image::DashboardReport,
         svg(R"(<rect x="1.5" y="1.5" width="6" height="6" rx="1" fill=")" + orange +
             R"("/><rect x="8.5" y="1.5" width="6" height="6" rx="1" fill="#fff" stroke=")" + orange +
             R"("/><rect x="1.5" y="8.5" width="6" height="6" rx="1" fill="#fff" stroke=")" + orange +
             R"("/><rect x="8.5" y="8.5" width="6" height="6" rx="1" fill=")" + orange + R"("/>)")},
        {image::GitState, svg(R"(<circle cx="4.5" cy="3.5" r="2" fill=")" + orange +
                              R"("/><circle cx="4.5" cy="12.5" r="2" fill=")" + orange +
                              R"("/><circle cx="11.5" cy="6.5" r="2" fill=")" + orange +
                              R"("/><path d="M4.5 5.5v5M11.5 8.5c0 2-7 1-7 2" fill="none" stroke=")" +
                              orange + R"(" stroke-width="1.4"/>)")},
        {image::CalendarReport,
         svg(R"(<rect x="1.5" y="2.5" width="13" height="12" rx="1" fill="#fff" stroke=")" + orange +
             R"("/><rect x="1.5" y="2.5" width="13" height="3.5" fill=")" + orange +
             R"("/><path d="M4.5 1v3M11.5 1v3" stroke=")" + grey +
             R"(" stroke-width="1.4"/><path d="M4 8.5h2M7 8.5h2M10 8.5h2M4 11.5h2M7 11.5h2" stroke=")" +
             orange + R"(" stroke-width="1.5"/>)")},
    };
    return table;
}

const QMap<int, QByteArray>& stateImages()
{
    static const QMap<int, QByteArray> table{
        {stateImage::Generated, checkBox(true, false)},
        {stateImage::NotGenerated, checkBox(false, false)},
        {stateImage::GeneratedHot, checkBox(true, true)},
        {stateImage::NotGeneratedHot, checkBox(false, true)},
    };
    return table;
}

QIcon render(const QByteArray& text)
{
    QSvgRenderer renderer(text);
    QIcon icon;
    // One pixmap for each usual size, drawn from the vector text, so that the icon need not scale
    // at these sizes; at 24 pixels each SVG unit becomes 1.5 pixels.
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined content, so it must be cleared before drawing; the
        // transparent fill keeps the background of the row visible.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting has to finish before the icon takes the pixmap, as a pixmap should not be
        // copied while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The rendered icons live as long as the application object, so that no pixmap outlives it.
class IconCache : public QObject
{
public:
    using QObject::QObject;
    // The two sets of indexes are numbered separately, so one shared hash could return a state
    // image for an object image.
    QHash<int, QIcon> images;
    QHash<int, QIcon> states;
};

IconCache& iconCache()
{
    // The application object owns the cache and deletes it, and QPointer then turns null by
    // itself. If another application object is created later in the same process, a new cache is
    // made for it instead of using a deleted one.
    static QPointer<IconCache> cache;
    if (!cache)
        cache = new IconCache(QCoreApplication::instance());
    return *cache;
}

// The index is the only key, so a cache must always be passed with the same table.
QIcon cached(QHash<int, QIcon>& cache, const QMap<int, QByteArray>& table, int index)
{
    const auto found = cache.constFind(index);
    if (found != cache.cend())
        return *found;
    const QByteArray text = table.value(index);
    // An index without a drawing gives a null icon, which is stored like the others, so asking
    // again costs only the lookup.
    QIcon icon = text.isEmpty() ? QIcon() : render(text);
    cache.insert(index, icon);
    return icon;
}

} // namespace

QIcon objectTreeImage(int index)
{
    return cached(iconCache().images, images(), index);
}

QIcon objectTreeStateImage(int index)
{
    return cached(iconCache().states, stateImages(), index);
}

// Sets the number and the icon together; changing the icon alone would leave nodeImage returning
// the old index. The node must not be null.
void setNodeImage(QTreeWidgetItem* node, int index)
{
    node->setData(0, ImageIndexRole, index);
    node->setIcon(0, objectTreeImage(index));
}

int nodeImage(const QTreeWidgetItem* node)
{
    const QVariant index = node->data(0, ImageIndexRole);
    // An invalid value would convert to 0, which could be mistaken for a real index, so a node
    // never given an image is reported as -1.
    return index.isValid() ? index.toInt() : -1;
}

// Stores only the number and leaves the item's icon alone; the picture for it comes from
// objectTreeStateImage.
void setNodeStateImage(QTreeWidgetItem* node, int index)
{
    node->setData(0, StateImageRole, index);
}

int nodeStateImage(const QTreeWidgetItem* node)
{
    const QVariant index = node->data(0, StateImageRole);
    return index.isValid() ? index.toInt() : stateImage::None;
}

QList<int> objectTreeImageIndexes()
{
    // QMap keeps its keys sorted, so the indexes come in ascending order whatever the order of the
    // table. State images are not among them.
    return images().keys();
}

QByteArray objectTreeImageSvg(int index)
{
    // An unknown index gives an empty array, the same sign that cached uses for a missing drawing.
    return images().value(index);
}

} // namespace tavrin
