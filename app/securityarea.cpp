#include "securityarea.h"

#include "mainform.h"

#include <QVBoxLayout>

namespace tavrin {

SecurityArea::SecurityArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabSecurity"));
    new QVBoxLayout(m_tab);
}

} // namespace tavrin
