/*
 * Passes the key names, in the order given, to platform::joinDelimited.
 */
#include "schemareader/keylist.h"
#include "platform/delimitedtext.h"

namespace orlenta {

QString commaText(const QStringList& names)
{
    return platform::joinDelimited(names);
}

} // namespace orlenta
