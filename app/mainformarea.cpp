/*
 * Parents each area to the form, which deletes it as a QObject child.
 */
#include "mainformarea.h"

#include "mainform.h"

namespace tavrin {

MainFormArea::MainFormArea(TMainForm& form) : QObject(&form), m_form(form) {}

} // namespace tavrin
