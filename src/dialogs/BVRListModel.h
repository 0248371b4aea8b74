/*
 * Declares the string model behind the list selector's tree view. setStringList supplies the rows,
 * and the QAbstractItemModel overrides answer the view's questions about them.
 */
#ifndef BVRLISTMODEL_H
#define BVRLISTMODEL_H

#include <QAbstractItemModel>
#include <QStringList>

// A flat, one-column, read-only model of strings without a header title.
class BVRListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit BVRListModel(QObject *parent = nullptr);
    ~BVRListModel() override;

    void setStringList(const QStringList &strings);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The strings the model shows, replaced as a whole by setStringList.
    QStringList list;
};

#endif // BVRLISTMODEL_H
