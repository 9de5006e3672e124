#pragma once
// A selection model whose current item moves only where a guard allows; trees
// use it to refuse a change of node while their work is not done.

#include <QItemSelectionModel>

#include <functional>

namespace tavrin {

class GuardedSelectionModel : public QItemSelectionModel
{
public:
    GuardedSelectionModel(QAbstractItemModel* model, QObject* parent,
                          std::function<bool(const QModelIndex&)> allow)
        : QItemSelectionModel(model, parent), m_allow(std::move(allow))
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index.isValid() && index != currentIndex() && !m_allow(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (!selection.isEmpty()) {
            const QModelIndex target = selection.indexes().value(0);
            if (target.isValid() && target != currentIndex() && !m_allow(target))
                return;
        }
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

private:
    std::function<bool(const QModelIndex&)> m_allow;
};

} // namespace tavrin
