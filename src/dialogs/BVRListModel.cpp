/*
 * A flat, single-column model over a string list. Each string is one row, shown only through the
 * display role, with no children, an empty header, and rows that can be selected but not edited.
 */
#include "BVRListModel.h"

BVRListModel::BVRListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

BVRListModel::~BVRListModel() = default;

void BVRListModel::setStringList(const QStringList &strings)
{
    // A reset, not a layout change: the rows are new, so no old index may survive.
    beginResetModel();
    list = strings;
    endResetModel();
}

QModelIndex BVRListModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the row and column against rowCount and columnCount for this parent. A valid
    // parent or an out-of-range row therefore gets an invalid index.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex BVRListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BVRListModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children.
    return parent.isValid() ? 0 : list.size();
}

int BVRListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BVRListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list.size() || index.column() != 0)
        return QVariant();
    return list.at(index.row());
}

QVariant BVRListModel::headerData(int, Qt::Orientation, int) const
{
    return QString();
}

Qt::ItemFlags BVRListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
