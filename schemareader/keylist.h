#pragma once
// Key lists as the readers of ODBC data sources and SQL Server publish them in
// PKField: the names joined by ",", a name that holds a blank, a comma or a
// double quote enclosed in double quotes (an inner double quote doubled), so
// that the list can be split again without guessing.

#include <QString>
#include <QStringList>

namespace orlenta {

QString commaText(const QStringList& names);

} // namespace orlenta
