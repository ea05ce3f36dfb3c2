/*
 * Answers a view's questions straight from the codes, decoding one code per request and keeping no
 * text between calls.
 */
#include "catalogue/product_list_model.h"

namespace tolvari {

ProductListModel::ProductListModel(const ProductCodes& codes, QObject* parent)
    : QAbstractListModel(parent), codes_(codes)
{
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : static_cast<int>(codes_.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return QString::fromStdString(codes_.text(static_cast<std::size_t>(index.row())));
}

} // namespace tolvari
