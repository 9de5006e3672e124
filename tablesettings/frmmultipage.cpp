/*
 * Shows a small dialog in which the captions of numbered pages can be edited. The caller fills it
 * with setCaptions, runs it with Execute and reads captions back when that returns true. The tree
 * holds the only copy of the texts, and a row's place in it is its page number less one.
 */
#include "frmmultipage.h"

#include "app/mainform.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

constexpr int colPage = 0;
constexpr int colCaption = 1;

// The page numbers are fixed: only the caption column opens an editor.
class CaptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Editability is a flag of the whole row, so the page column has to be held back here; a null
    // editor means the view opens none.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        return index.column() == colCaption ? QStyledItemDelegate::createEditor(parent, option, index)
                                            : nullptr;
    }
};

} // namespace

TfrmMultiPage::TfrmMultiPage(TMainForm& form) : QDialog(&form), m_form(form)
{
    setObjectName(QStringLiteral("frmMultiPage"));
    setWindowTitle(tr("Multi-Page"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("tlCaption"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({tr("Page"), tr("Caption")});
    m_list->header()->setStretchLastSection(true);
    m_list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view does not take ownership of a delegate, hence the list as its parent.
    m_list->setItemDelegate(new CaptionDelegate(m_list));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(360, 280);
}

void TfrmMultiPage::setCaptions(const QStringList& captions)
{
    // Clearing first lets the dialog be filled again without keeping old rows.
    m_list->clear();
    for (qsizetype page = 0; page < captions.size(); ++page) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(colPage, QString::number(page + 1));
        row->setText(colCaption, captions.at(page));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
}

// Gives one text per row in page order, including empty ones.
QStringList TfrmMultiPage::captions() const
{
    QStringList result;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        result.append(m_list->topLevelItem(row)->text(colCaption));
    return result;
}

// Cancelling does not restore the rows, so edits remain in the tree until setCaptions is called
// again.
bool TfrmMultiPage::Execute()
{
    return m_form.runDialog(*this) == QDialog::Accepted;
}

} // namespace tavrin
