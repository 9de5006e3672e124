#pragma once
// The "User Level" dialog: the name and the default rights of one user level, asked when a level is
// added, copied or edited. The window makes it once and keeps it for the whole run.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace tavrin {

class Prompter;

class TfrmUserLevel : public QDialog
{
    Q_OBJECT
public:
    using DialogRunner = std::function<int(QDialog&)>;
    TfrmUserLevel(Prompter& prompter, DialogRunner runner, QWidget* parent = nullptr);

    // Asks for the level; true on OK, and only then are the name and the permission changed. The name
    // comes back as typed; the rights without a box keep their bits.
    bool Execute(QString& ADesc, int& APermit, bool CheckExist);

    // The names a new or edited name may not take; kept from one use to the next.
    QStringList UserLevels;

    QLineEdit* edDesc() const { return m_edDesc; }
    // The box of a right (1, 2, 4, 8, 32, 64 or 256); null for the others.
    QCheckBox* permissionBox(int bit) const;
    // The check made when the dialog closes with OK; shows the reason and focuses the name when refused.
    bool FormCloseQuery();
    void accept() override;

private:
    Prompter& m_prompter;
    DialogRunner m_runner;
    QLineEdit* m_edDesc;
    QList<QCheckBox*> m_boxes;
    bool m_checkExist = false;
};

} // namespace tavrin
