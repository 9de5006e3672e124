#pragma once
// The summary report wizard, in its sort-only form: the Sort page alone, on which the caller's
// table sort is chosen. The caller hands over the fields that may be sorted (with their type codes),
// the group and sort lists, and reads the sort list back after OK. Lists are comma text of
// "encoded name=value" items: a sort value 1 is ascending, 2 descending; a group value 1 shows the
// group's summary.

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;

namespace tavrin {

class TfrmRptWiz : public QDialog
{
    Q_OBJECT
public:
    static constexpr int SortRows = 6;

    explicit TfrmRptWiz(QWidget* parent = nullptr);

    bool SortOnly = false;
    QStringList SelectedFields;
    QList<int> SelectedFieldTypes; // the type code of each selected field
    QString GroupFields;
    QString SortFields;

    // Fills the Sort page from the lists; call before running the dialog.
    void prepare();
    QComboBox* sortField(int row) const { return m_fields.at(row); }
    QComboBox* sortOrder(int row) const { return m_orders.at(row); }

    // Reads the Sort page back into SortFields.
    void accept() override;

private:
    QList<QComboBox*> m_fields;
    QList<QComboBox*> m_orders;
};

} // namespace tavrin
