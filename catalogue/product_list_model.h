#pragma once
// The full product list as a list model over the codes it is given, so that a list of a
// million codes costs no copy and no widget item per code; a code becomes text only when
// it is asked for.
#include "catalogue/item_file.h"

#include <QAbstractListModel>

namespace tolvari {

class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // `codes` must outlive the model; call update() around every change to it.
    ProductListModel(const ProductCodes& codes, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    template <typename Change>
    void update(Change&& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    const ProductCodes& codes_;
};

} // namespace tolvari
