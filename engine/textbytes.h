#pragma once
// Text as bytes where it must come back exactly as it was (".b64" attributes of project files, sealed
// secrets): UTF-8, except that a surrogate standing alone (a QString may hold one) is written in its
// three-byte form, which plain UTF-8 conversion would turn into a replacement character.

#include <QByteArray>
#include <QString>

#include <optional>

namespace qelvo {

QByteArray textToBytes(const QString& text);
// None for bytes textToBytes never writes: invalid or overlong UTF-8, or a surrogate pair spelt as two
// three-byte forms.
std::optional<QString> textFromBytes(const QByteArray& bytes);

} // namespace qelvo
