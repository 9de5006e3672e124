#include "dropdowncombobox.h"

namespace tavrin {

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent) {}

void DropDownComboBox::showPopup()
{
    if (!m_handler || m_handler())
        showPopupNow();
}

void DropDownComboBox::showPopupNow()
{
    // An empty list would open as a sliver; there is nothing to choose.
    if (count() > 0 && isVisible())
        QComboBox::showPopup();
}

} // namespace tavrin
