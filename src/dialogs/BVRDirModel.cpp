#include "BVRDirModel.h"

#include "BVRDialogsLog.h"
#include "BVRFileNameCodec.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kUp = QStringLiteral("..");

void sortByName(QVector<BVRDirItem> &list)
{
    // Character codes, case-sensitive: "Zeta" before "alpha", "(old)" before "..".
    std::sort(list.begin(), list.end(),
              [](const BVRDirItem &a, const BVRDirItem &b) { return a.name < b.name; });
}

} // namespace

BVRDirModel::BVRDirModel(QObject *parent)
    : QAbstractItemModel(parent),
      dir(QString()),
      folderIcon(QStringLiteral(":/icons/icons/open.png")),
      documentIcon(QStringLiteral(":/icons/icons/document.png"))
{
}

BVRDirModel::~BVRDirModel() = default;

void BVRDirModel::setPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    dir.setPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    refresh();
    emit currentPathChanged(dir.absolutePath());
}

void BVRDirModel::setNameFilters(const QStringList &filters)
{
    nameFilters = filters;
    // One expression for all patterns, built once: a large folder tests every
    // file name against it.
    QStringList alternatives;
    for (const QString &filter : filters) {
        if (!filter.isEmpty())
            alternatives.append(QRegularExpression::wildcardToRegularExpression(filter));
    }
    // Only empty patterns: an empty name matches them, and no file has one.
    const QString pattern = alternatives.isEmpty()
        ? QStringLiteral("(?!)")
        : QStringLiteral("(?:") + alternatives.join(QStringLiteral(")|(?:")) + QLatin1Char(')');
    filterPattern = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    filterPattern.optimize();
    refresh();
}

QString BVRDirModel::getAbsolutePath() const
{
    return dir.absolutePath();
}

bool BVRDirModel::matchesFilters(const QString &fileName) const
{
    // Matched as shown: the expression matches nothing in a name that holds a byte
    // kept from a name that is not UTF-8 (a lone surrogate).
    return nameFilters.isEmpty() || filterPattern.match(BVRFileNameCodec::displayName(fileName)).hasMatch();
}

void BVRDirModel::refresh()
{
    QVector<BVRDirItem> folders;
    QVector<BVRDirItem> files;
    // One pass over the folder. The listing itself tells each entry's type, so only
    // links are looked at, once; hidden entries, broken links and special files are
    // left out by the iterator. The name filters apply to files only.
    // The folder's path is absolute and clean already, so the iterator's paths are.
    QDirIterator it(dir.path(), QDir::Dirs | QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (name == QLatin1String("."))
            continue;
        if (info.isDir())
            folders.append({ name, it.filePath(), true });
        else if (matchesFilters(name))
            files.append({ name, it.filePath(), false });
    }
    sortByName(folders);
    sortByName(files);
    folders += files;
    // Nothing listed: the folder cannot be read or is not a folder. ".." still
    // leads up.
    if (folders.isEmpty()) {
        qCWarning(bvrDialogsLog) << "folder" << dir.path() << "could not be listed";
        folders.append({ kUp, dir.path() + QLatin1String("/.."), true });
    }

    // The rows are all new: views drop their current and selected rows rather than
    // keep indexes that point at other entries or past the end.
    beginResetModel();
    items.swap(folders);
    endResetModel();
}

QString BVRDirModel::nearestExistingParent() const
{
    // Up one level; a folder that vanished may have taken its parents with it, so
    // on up to the first one that is still there. The root's parent is the root.
    QString path = dir.absolutePath();
    do {
        path = QFileInfo(path).path();
    } while (!QFileInfo::exists(path) && !QDir(path).isRoot());
    return path;
}

void BVRDirModel::activate(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= items.size())
        return;
    const BVRDirItem item = items.at(index.row());
    if (item.isDir && item.name == kUp) {
        setPath(nearestExistingParent());
    } else if (item.isDir) {
        setPath(item.path);
    } else {
        selectedFile = item.path;
        emit fileSelected();
    }
}

QModelIndex BVRDirModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= items.size() || column != 0 || parent.isValid())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BVRDirModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int BVRDirModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : items.size();
}

int BVRDirModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BVRDirModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items.size() || index.column() != 0)
        return QVariant();
    const BVRDirItem &item = items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return BVRFileNameCodec::displayName(item.name);
    case Qt::DecorationRole:
        if (!item.isDir)
            return documentIcon;
        return item.name == kUp ? QVariant() : QVariant(folderIcon);
    default:
        return QVariant();
    }
}

QVariant BVRDirModel::headerData(int, Qt::Orientation, int role) const
{
    // One section with an empty title.
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}

Qt::ItemFlags BVRDirModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
