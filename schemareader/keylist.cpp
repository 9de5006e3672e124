#include "schemareader/keylist.h"

namespace orlenta {

QString commaText(const QStringList& names)
{
    QStringList items;
    for (const QString& name : names) {
        if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(',')) ||
            name.contains(QLatin1Char('"'))) {
            items << QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                         QLatin1Char('"');
        } else {
            items << name;
        }
    }
    return items.join(QLatin1Char(','));
}

} // namespace orlenta
