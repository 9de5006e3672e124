/*
 * Edits a palette as numbered grid rows, each holding a colour number or, for no colour, an
 * invalid QVariant. setColors() decodes the palette text into rows and Colors() encodes them back.
 * Edited cell values pass through colourRowValue() to become numbers, after which renumber()
 * redraws the positions and swatches. The button handlers close the open cell editor before
 * touching rows and finish by updating which buttons are enabled. The free functions at the top
 * give colour rows their choices and their conversion between text and number.
 */
#include "frmpalette.h"

#include "chartrules.h"

#include "widgets/verticalgrid.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavrin {

using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

QStringList colourRowItems(bool withDefault)
{
    QStringList items;
    // colourRowValue() reads this entry back as no colour.
    if (withDefault)
        items.append(QStringLiteral("Default"));
    for (const X11Colour& colour : x11Colours())
        items.append(colour.name);
    return items;
}

RowEditor colourRowEditor(bool withDefault)
{
    RowEditor editor(RowEditorKind::Color);
    editor.items = colourRowItems(withDefault);
    return editor;
}

namespace {

// Text made of digits does not count as a number here, because typed digits are read as
// hexadecimal.
bool isColourNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// Tries a number, then "Default", a colour name, six hexadecimal digits and last the short form.
// The result is an int or invalid, and invalid stands both for no colour and for text that cannot
// be read.
QVariant colourRowValue(const QVariant& edited)
{
    if (!edited.isValid())
        return {};
    if (isColourNumber(edited))
        return int(edited.toLongLong());
    const QString text = edited.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return {};
    for (const X11Colour& colour : x11Colours())
        if (colour.name.compare(text, Qt::CaseInsensitive) == 0)
            return int(colour.colour);
    // Colours are named in hexadecimal, so typed digits are hexadecimal too.
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    TColor colour = clNone;
    // "FF8000" and "#FF8000" both pass the pattern, while other lengths never reach
    // TryHexToColor().
    if (hex.match(text).hasMatch() && TryHexToColor(text, colour))
        return int(colour);
    // The short form needs its "#": "#F80" is tried, but "F80" gives no colour. clNone is taken as
    // a failed conversion.
    if (text.startsWith(u'#') && text.size() == 4 && (colour = HexToColor(text)) != clNone)
        return int(colour);
    return {};
}

void useColourRowTexts(VerticalGrid* grid, const std::function<QString(TColor)>& naming,
                       const QString& noColour)
{
    grid->setColorNullText(noColour);
    // The first function turns a held value into cell text, the second turns text into a value.
    // naming is captured by value, since a reference would dangle once this function has returned.
    grid->setColorTexts(
        [naming](const QVariant& value) {
            return isColourNumber(value) ? naming(TColor(value.toLongLong())) : value.toString();
        },
        [](const QString& text) -> QVariant {
            // "Default" is tested apart because colourRowValue() answers invalid for unreadable
            // text as well. Here such text is handed back unchanged, so the two cases stay
            // distinct.
            if (text.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
                return {};
            const QVariant colour = colourRowValue(text);
            return colour.isValid() ? colour : QVariant(text);
        });
}

TfrmPalette::TfrmPalette(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPalette"));
    setWindowTitle(tr("Color Palette"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setMovable(false);
    // The caption is also the key by which button() finds the action, so lookups must use the same
    // translated text.
    const auto add = [this, bar](const QString& caption, void (TfrmPalette::*handler)()) {
        QAction* action = bar->addAction(caption, this, handler);
        action->setToolTip(caption);
        m_buttons.append(action);
    };
    add(tr("Add"), &TfrmPalette::btnAddClick);
    add(tr("Remove"), &TfrmPalette::btnRemoveClick);
    add(tr("Move up"), &TfrmPalette::btnUpClick);
    add(tr("Move down"), &TfrmPalette::btnDownClick);
    layout->addWidget(bar);
    m_grid = new VerticalGrid(this);
    m_grid->setObjectName(QStringLiteral("inspPalette"));
    m_grid->setHeaderWidth(60);
    // Colours are named as the theme editor names them.
    useColourRowTexts(
        m_grid, [](TColor colour) { return ColorToHtml(colour); }, QString());
    connect(m_grid, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int) {
        if (!selectCustomColor)
            return;
        m_grid->setCurrentItem(row);
        // An empty result leaves the row as it was. Otherwise the cell editor is closed before the
        // new value is set, so its old text cannot replace the picked colour afterwards.
        if (const std::optional<TColor> colour = selectCustomColor(m_grid)) {
            m_grid->closeInPlaceEditor();
            m_grid->setValue(row, int(*colour));
        }
    });
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_grid, &QTreeWidget::currentItemChanged, this, &TfrmPalette::inspPaletteItemChanged);
    connect(m_grid, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* row) {
        // A name or colour text chosen in the drop-down is held as the colour number.
        const QVariant value = colourRowValue(VerticalGrid::value(row));
        // A number comes back from colourRowValue() unchanged, so if this write raises the signal
        // again, the second pass finds no difference and stops. Text that cannot be read becomes
        // no colour.
        if (value != VerticalGrid::value(row))
            m_grid->setValue(row, value);
        renumber();
    });
    // With no rows yet, this leaves only Add enabled.
    inspPaletteItemChanged();
    resize(320, 420);
}

// Gives null for an unknown caption. inspPaletteItemChanged() uses the result unchecked, so its
// captions must match those added in the constructor.
QAction* TfrmPalette::button(const QString& caption) const
{
    for (QAction* action : m_buttons)
        if (action->text() == caption)
            return action;
    return nullptr;
}

void TfrmPalette::addColourRow(const QVariant& value)
{
    // Chosen from the X11 list, typed as "#rrggbb" or picked as a custom colour; held as the colour number.
    const VerticalGridRow row = m_grid->addRow(QString(), QString(), colourRowEditor(false));
    m_grid->setValue(row, value);
}

void TfrmPalette::setColors(const QString& text)
{
    // Painting is held back while the rows are replaced, so the half-filled grid is not shown.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearRows();
    for (const TColor colour : decodePalette(text))
        addColourRow(int(colour));
    renumber();
    m_grid->setUpdatesEnabled(true);
    if (m_grid->topLevelItemCount() > 0)
        m_grid->focusRow(m_grid->topLevelItem(0));
    inspPaletteItemChanged();
}

QString TfrmPalette::Colors() const
{
    QList<TColor> colours;
    // Rows without a colour are skipped: a red, a blank and a blue row give a palette of two
    // colours.
    for (const VerticalGridRow row : m_grid->editorRows())
        if (VerticalGrid::value(row).isValid())
            colours.append(TColor(VerticalGrid::value(row).toInt()));
    return encodePalette(colours);
}

// The header shows the position; the value cell a swatch of the colour.
void TfrmPalette::renumber()
{
    // All rows are redone, since adding or removing one can shift the positions of others.
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        VerticalGridRow row = m_grid->topLevelItem(i);
        m_grid->setCaption(row, QString::number(i + 1));
        const QVariant value = VerticalGrid::value(row);
        QPixmap swatch(14, 14);
        // A row without a colour gets a transparent swatch of the same size, which also replaces
        // the one it may have had before.
        swatch.fill(Qt::transparent);
        if (value.isValid()) {
            const TColor colour = TColor(value.toInt());
            // The lowest byte is red, then green, then blue: 0x0080FF gives red 255, green 128 and
            // blue 0.
            swatch.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        }
        row->setIcon(1, QIcon(swatch));
    }
}

void TfrmPalette::btnAddClick()
{
    m_grid->closeInPlaceEditor();
    addColourRow(QVariant());
    renumber();
    // The new row is the last one; it takes the focus so that its colour can be chosen at once.
    m_grid->focusRow(m_grid->topLevelItem(m_grid->topLevelItemCount() - 1));
    inspPaletteItemChanged();
}

void TfrmPalette::btnRemoveClick()
{
    m_grid->closeInPlaceEditor();
    VerticalGridRow row = m_grid->focusedRow();
    if (!row)
        return;
    // The position must be read before the row is removed, as it decides where the focus goes
    // next.
    const int position = m_grid->indexOfTopLevelItem(row);
    m_grid->removeRow(row);
    renumber();
    const int count = m_grid->topLevelItemCount();
    // The focus goes to the row that moved up into the gap, or to the new last row: removing
    // position 2 of three rows gives min(2, 1) = 1. An emptied grid has nothing to focus.
    if (count > 0)
        m_grid->focusRow(m_grid->topLevelItem(std::min(position, count - 1)));
    inspPaletteItemChanged();
}

// Moves a colour by swapping the values of two rows, while the rows themselves stay in place. With
// A, B, C and the focus on C, -1 gives A, C, B.
void TfrmPalette::moveFocused(int delta)
{
    m_grid->closeInPlaceEditor();
    VerticalGridRow row = m_grid->focusedRow();
    if (!row)
        return;
    const int position = m_grid->indexOfTopLevelItem(row);
    const int target = position + delta;
    // Moving the first row up or the last row down does nothing.
    if (target < 0 || target >= m_grid->topLevelItemCount())
        return;
    const QVariant value = VerticalGrid::value(row);
    VerticalGridRow other = m_grid->topLevelItem(target);
    m_grid->setValue(row, VerticalGrid::value(other));
    m_grid->setValue(other, value);
    renumber();
    // The focus follows the colour, so repeated clicks keep moving the same one.
    m_grid->focusRow(other);
    inspPaletteItemChanged();
}

void TfrmPalette::btnUpClick()
{
    moveFocused(-1);
}

void TfrmPalette::btnDownClick()
{
    moveFocused(1);
}

// Runs a toolbar action by its index, in the order in which the constructor adds them. Other
// indexes do nothing.
void TfrmPalette::plButtonButtonClick(int index)
{
    switch (index) {
    case 0:
        btnAddClick();
        break;
    case 1: {
        // Unlike the Remove button, the focus is left where the grid puts it.
        m_grid->closeInPlaceEditor();
        if (VerticalGridRow row = m_grid->focusedRow()) {
            m_grid->removeRow(row);
            renumber();
        }
        inspPaletteItemChanged();
        break;
    }
    case 2:
        btnUpClick();
        break;
    case 3:
        btnDownClick();
        break;
    default:
        break;
    }
}

void TfrmPalette::inspPaletteItemChanged()
{
    VerticalGridRow row = m_grid->focusedRow();
    // -1 stands for no focused row, and the enabling below also tests the row itself. A single row
    // can be removed but not moved, since 0 > 0 and 0 < 0 both fail.
    const int position = row ? m_grid->indexOfTopLevelItem(row) : -1;
    const int count = m_grid->topLevelItemCount();
    button(tr("Add"))->setEnabled(true);
    button(tr("Remove"))->setEnabled(row != nullptr);
    button(tr("Move up"))->setEnabled(row && position > 0);
    button(tr("Move down"))->setEnabled(row && position < count - 1);
}

} // namespace tavrin
