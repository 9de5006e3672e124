#pragma once
// The ordered colours of a chart: one colour row per colour, numbered by position, with commands to
// add, remove and move rows. Colors reads and writes the palette as "#rrggbb" items joined with "|".

#include "generation/colorconvert.h"

#include <QDialog>

class QAction;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class TfrmPalette : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPalette(QWidget* parent = nullptr);

    QString Colors() const;
    void setColors(const QString& text);

    widgets::VerticalGrid* inspPalette() const { return m_grid; }
    QAction* button(const QString& caption) const;

    void btnAddClick();
    void btnRemoveClick();
    void btnUpClick();
    void btnDownClick();
    void inspPaletteItemChanged();

private:
    void moveFocused(int delta);
    void renumber();
    void addColourRow(const QVariant& value);

    widgets::VerticalGrid* m_grid;
    QList<QAction*> m_buttons;
};

// A colour row's value as the grid holds it (the colour number) from what an editor gave: a number,
// an X11 colour name, "#rrggbb", six digits, or "Default" and null for no colour.
QVariant colourRowValue(const QVariant& edited);
// The X11 names with "Default" first, as the colour rows' drop-down offers them.
QStringList colourRowItems();

} // namespace tavrin
