#pragma once
// Position and size of a dialog, kept in the settings store under one key per
// window.

#include <QString>

class QWidget;

namespace tavrin {

class TMainForm;

void restoreWindowState(const TMainForm& form, QWidget& window, const QString& key);
void saveWindowState(TMainForm& form, const QWidget& window, const QString& key);

} // namespace tavrin
