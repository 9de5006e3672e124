#pragma once
// The ordered colours of a chart: one colour row per colour, numbered by position, with commands to
// add, remove and move rows. Colors reads and writes the palette as "#rrggbb" items joined with "|".

#include "generation/colorconvert.h"

#include "widgets/verticalgrid.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;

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
    // The bar's buttons by index (0 add, 1 remove, 2 up, 3 down); bound to no control.
    void plButtonButtonClick(int index);

    // The custom colour of the focused row (the "..." of its editor): the colour, or nothing.
    std::function<std::optional<TColor>(widgets::VerticalGrid*)> selectCustomColor;

private:
    void moveFocused(int delta);
    void renumber();
    void addColourRow(const QVariant& value);

    widgets::VerticalGrid* m_grid;
    QList<QAction*> m_buttons;
};

// A colour row's value as the grid holds it (the colour number) from what an editor gave: a colour
// number, an X11 colour name, "#rrggbb", six digits, or "Default", empty and null for no colour;
// null for a text that is no colour.
QVariant colourRowValue(const QVariant& edited);
// The X11 names in their standard order, "Default" first when asked, as colour rows offer them.
QStringList colourRowItems(bool withDefault = true);
// The drop-down editor of a colour row.
widgets::RowEditor colourRowEditor(bool withDefault = true);
// How a grid's colour rows show a colour number (`naming`) and no colour (`noColour`); a typed or
// chosen text becomes the colour number, a text that is no colour stays text for the owner to refuse.
void useColourRowTexts(widgets::VerticalGrid* grid, const std::function<QString(TColor)>& naming,
                       const QString& noColour);

} // namespace tavrin
