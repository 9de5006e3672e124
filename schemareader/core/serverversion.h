#pragma once
// Server version texts ("8.0.31", "10.11.6-log", "14.5 (Debian ...)") as one
// integer formed like "%d%.2d%.2d": 8.0.31 gives 80031. The direct readers and
// the remote schema script each have their rule; they differ in how strict
// they are and in how they read the third part.

#include <QString>
#include <QStringList>

namespace orlenta {

struct VersionNumber
{
    bool ok = false;
    qint32 number = 0;
    QString error; // set when ok is false
};

// Splits at "." and at blanks and control characters; a part may be enclosed
// in double quotes and then keeps its dots and blanks. Two dots in a row give
// an empty part between them.
QStringList splitVersionText(const QString& text);

// Rule of the direct readers: each of the first three parts gives its leading
// decimal digits (0 when it starts with something else), missing parts count
// 0; so 5.7.40-log gives 50740, 14 gives 140000 and x.5 gives 500. Fails only
// when the number does not fit in 32 bits.
VersionNumber ServerVersionFromText(const QString& text);

// Rule of the remote schema script's "serverversion": parts 1 and 2 must be
// integers (else the list request fails with the message); part 3 is cut to
// its first two characters when both are digits, else to its first when that is
// a digit, else it counts 00; a missing part counts 00. An empty text gives 0.
VersionNumber RemoteServerVersion(const QString& text);

} // namespace orlenta
