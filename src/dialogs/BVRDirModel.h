#ifndef BVRDIRMODEL_H
#define BVRDIRMODEL_H

#include "BVRDirItem.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QIcon>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

// The file browser's flat list of one folder: its subfolders (".." among them), then
// the files whose names match the filters, each group in character-code order. A
// folder that cannot be listed still shows a ".." row, so the user can always go up.
class BVRDirModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit BVRDirModel(QObject *parent = nullptr);
    ~BVRDirModel() override;

    // Lists the entry at path when something exists there; otherwise keeps the
    // current listing and emits nothing.
    void setPath(const QString &path);
    // Wildcards matched against file names, ignoring case; folders are never filtered.
    void setNameFilters(const QStringList &filters);
    QString getAbsolutePath() const;
    QString getSelectedFile() const { return selectedFile; }

    // A tap on a row: enters a folder, goes up on "..", or chooses a file.
    void activate(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void fileSelected();
    void currentPathChanged(const QString &path);

private:
    void refresh();
    bool matchesFilters(const QString &fileName) const;
    QString nearestExistingParent() const;

    QVector<BVRDirItem> items;
    QDir dir;
    QStringList nameFilters;
    QRegularExpression filterPattern;
    QString selectedFile;
    QIcon folderIcon;
    QIcon documentIcon;
};

#endif // BVRDIRMODEL_H
