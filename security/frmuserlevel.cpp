/*
 * Collects one level's name and rights in a modal form and hands them back through the caller's
 * references. Execute loads the widgets and lets the runner show the dialog; OK goes through
 * accept into FormCloseQuery, which can hold the window open, and only an accepted run is read
 * back. Since the object and its name list outlast a single use, Execute refills the name and the
 * boxes on each run, while UserLevels keeps whatever was last put there and has to be current
 * before a run that checks for duplicates.
 */
#include "frmuserlevel.h"

#include "security/userlevels.h"

#include "app/prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavrin {

using namespace security;

TfrmUserLevel::TfrmUserLevel(Prompter& prompter, DialogRunner runner, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("frmUserLevel"));
    setWindowTitle(tr("User Level"));
    m_edDesc = new QLineEdit(this);
    m_edDesc->setObjectName(QStringLiteral("edDesc"));
    auto* form = new QFormLayout;
    form->addRow(tr("Name"), m_edDesc);

    auto* group = new QGroupBox(tr("Default Permissions"), this);
    auto* grid = new QGridLayout(group);
    const std::array<std::tuple<const char*, QString, int>, 7> boxes{{
        {"chkAdd", tr("Add/Copy"), PermAdd},
        {"chkDelete", tr("Delete"), PermDelete},
        {"chkEdit", tr("Edit"), PermEdit},
        {"chkList", tr("List"), PermList},
        {"chkSearch", tr("Search"), PermSearch},
        {"chkView", tr("View"), PermView},
        {"chkLookup", tr("Lookup"), PermLookup},
    }};
    for (const auto& [name, caption, bit] : boxes) {
        auto* box = new QCheckBox(caption, group);
        box->setObjectName(QString::fromLatin1(name));
        // The right's bit travels with its box, so permissionBox and Execute work from m_boxes
        // alone and a new right needs only a new entry in the array above.
        box->setProperty("bit", bit);
        // The count before the append picks the cell, two boxes to a row: with four boxes already
        // made, the fifth goes to row 2, column 0. Appending first would shift the whole grid.
        grid->addWidget(box, int(m_boxes.size()) / 2, int(m_boxes.size()) % 2);
        m_boxes.append(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmUserLevel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QCheckBox* TfrmUserLevel::permissionBox(int bit) const
{
    for (QCheckBox* box : m_boxes)
        if (box->property("bit").toInt() == bit)
            return box;
    return nullptr;
}

bool TfrmUserLevel::Execute(QString& ADesc, int& APermit, bool CheckExist)
{
    // Kept in a member because FormCloseQuery runs from accept, while the runner below is still
    // showing the dialog.
    m_checkExist = CheckExist;
    m_edDesc->setText(ADesc);
    for (QCheckBox* box : m_boxes)
        box->setChecked(APermit & box->property("bit").toInt());
    m_edDesc->setFocus();
    if (m_runner(*this) != QDialog::Accepted)
        return false;
    ADesc = m_edDesc->text();
    int ticked = 0;
    for (QCheckBox* box : m_boxes)
        if (box->isChecked())
            ticked |= box->property("bit").toInt();
    // The old value goes in along with the ticks, because the ticks say nothing about rights that
    // have no box here.
    APermit = mergeNameDialogPermit(APermit, ticked);
    return true;
}

bool TfrmUserLevel::FormCloseQuery()
{
    // Callers store the name trimmed, so the checks look at what will be stored.
    const QString name = m_edDesc->text().trimmed();
    QString error;
    if (name.isEmpty())
        error = tr("Name is blank.");
    else if (name.contains(u',') || name.contains(u';'))
        error = tr("Please use alphanumeric characters only.");
    else if (m_checkExist) {
        // The fixed levels are never stored in the lists, so they are refused whatever the list holds.
        bool exists = isReservedLevelName(name);
        for (const QString& used : std::as_const(UserLevels))
            exists = exists || used.compare(name, Qt::CaseInsensitive) == 0;
        if (exists)
            error = tr("User level \"%1\" already exists.").arg(name);
    }
    if (error.isEmpty())
        return true;
    m_prompter.error(error);
    m_edDesc->setFocus();
    return false;
}

void TfrmUserLevel::accept()
{
    // QDialog::accept is what closes the window with the Accepted result, so a refused name leaves
    // it open with the typed text intact.
    if (FormCloseQuery())
        QDialog::accept();
}

} // namespace tavrin
