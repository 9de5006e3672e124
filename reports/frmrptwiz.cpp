#include "frmrptwiz.h"

#include "tablesettings/fieldtypes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrin {

TfrmRptWiz::TfrmRptWiz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRptWiz"));
    setWindowTitle(tr("Sort"));
    auto* layout = new QVBoxLayout(this);
    auto* page = new QFormLayout;
    for (int row = 0; row < SortRows; ++row) {
        auto* line = new QHBoxLayout;
        auto* field = new QComboBox(this);
        field->setObjectName(QStringLiteral("cbSortField%1").arg(row + 1));
        auto* order = new QComboBox(this);
        order->setObjectName(QStringLiteral("cbSortOrder%1").arg(row + 1));
        order->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
        line->addWidget(field, 1);
        line->addWidget(order);
        page->addRow(new QLabel(tr("Sort %1").arg(row + 1), this), line);
        m_fields.append(field);
        m_orders.append(order);
    }
    layout->addLayout(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmRptWiz::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmRptWiz::prepare()
{
    const QStringList items = SortFields.isEmpty() ? QStringList() : SortFields.split(QLatin1Char(','));
    for (int row = 0; row < SortRows; ++row) {
        QComboBox* field = m_fields.at(row);
        field->clear();
        field->addItem(QString());
        field->addItems(SelectedFields);
        if (row < items.size()) {
            const QString name = DecodeListValue(items.at(row).section(QLatin1Char('='), 0, 0));
            field->setCurrentIndex(std::max(0, field->findText(name)));
            m_orders.at(row)->setCurrentIndex(items.at(row).section(QLatin1Char('='), 1) ==
                                              QLatin1String("2"));
        }
    }
}

void TfrmRptWiz::accept()
{
    QStringList items;
    for (int row = 0; row < SortRows; ++row) {
        const QString name = m_fields.at(row)->currentText();
        if (name.isEmpty())
            continue;
        items.append(EncodeListValue(name) +
                     (m_orders.at(row)->currentIndex() == 1 ? QStringLiteral("=2") : QStringLiteral("=1")));
    }
    SortFields = items.join(QLatin1Char(','));
    QDialog::accept();
}

} // namespace tavrin
