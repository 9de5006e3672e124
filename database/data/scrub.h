#pragma once
// Keeps secrets out of texts that reach the user, a log or an error box.

#include "data_export.h"

#include <QString>
#include <QStringList>

namespace data {

// The text with every given secret replaced by "***", and with the values of
// password attributes in connection strings ("PWD=...", "Password={...}",
// "password='...'") and of URL passwords ("//user:secret@host") masked.
// A secret shorter than four characters is masked only where it stands alone
// (between non-word characters), so that a one-letter password does not
// garble the message.
DATA_EXPORT QString scrubSecrets(const QString& text, const QStringList& secrets = {});

} // namespace data
