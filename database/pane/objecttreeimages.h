#pragma once
// The images of the object tree, the tables grid and the filter editor, by the
// index the main window's image list gives them, and the generate check-state
// images of object nodes. Our own drawings (16 x 16 SVG), kept in one table.

#include <QIcon>
#include <QList>

class QTreeWidgetItem;

namespace tavrin {

// Indexes of the main image list used by the database pane and its neighbours.
namespace image {
inline constexpr int Other = 0;
inline constexpr int Database = 4;
inline constexpr int Field = 8;
inline constexpr int Table = 20;
inline constexpr int View = 27;
inline constexpr int TablesGroup = 34;
inline constexpr int ViewsGroup = 35;
inline constexpr int KeyField = 38;
inline constexpr int ReportsGroup = 68;
inline constexpr int SummaryReport = 69;
inline constexpr int CustomViewsGroup = 70;
inline constexpr int CustomView = 71;
inline constexpr int SummaryReportError = 78;
inline constexpr int CustomViewError = 79;
inline constexpr int CrosstabReport = 103;
inline constexpr int Chart = 101; // a chart entry of the dashboard dialog
inline constexpr int CrosstabReportError = 104;
inline constexpr int CustomFilesGroup = 119;
inline constexpr int CustomFile = 120;
inline constexpr int LinkedTablesGroup = 121;
inline constexpr int LinkedTable = 122;
inline constexpr int DashboardReport = 127;
inline constexpr int GitState = 128;
inline constexpr int CalendarReport = 129;
} // namespace image

// The generate states of object nodes; the hot ones are the plain ones + 3.
namespace stateImage {
inline constexpr int None = -1;
inline constexpr int Generated = 1;
inline constexpr int NotGenerated = 2;
inline constexpr int GeneratedHot = 4;
inline constexpr int NotGeneratedHot = 5;
} // namespace stateImage

// A node of the object tree or a row of the tables grid keeps its image index and
// its state image beside the icons it shows.
inline constexpr int ImageIndexRole = Qt::UserRole + 40;
inline constexpr int StateImageRole = Qt::UserRole + 41;
void setNodeImage(QTreeWidgetItem* node, int index);
int nodeImage(const QTreeWidgetItem* node); // -1 when none was set
void setNodeStateImage(QTreeWidgetItem* node, int index);
int nodeStateImage(const QTreeWidgetItem* node); // -1 when none

// The image of the main list at the index; a null icon for an index the table does not hold.
QIcon objectTreeImage(int index);
// The check-state image; a null icon for -1 and unknown indexes.
QIcon objectTreeStateImage(int index);
// The indexes the table holds, ascending.
QList<int> objectTreeImageIndexes();
// The SVG text behind an image (empty for an unknown index), for tests and the documentation.
QByteArray objectTreeImageSvg(int index);

} // namespace tavrin
