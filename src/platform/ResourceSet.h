#ifndef RESOURCEPOLICY_RESOURCESET_H
#define RESOURCEPOLICY_RESOURCESET_H

#include <QList>
#include <QObject>
#include <QString>

namespace ResourcePolicy {

class ScaleButtonResource;

// A set of device resources held by one application class. On the handset the
// policy service routes the resources to the holder of an acquired set; on a
// desktop the volume keys already arrive as key presses, so the set only keeps
// its state for the program and its tests.
class ResourceSet : public QObject
{
    Q_OBJECT

public:
    explicit ResourceSet(const QString &applicationClass, QObject *parent = nullptr);
    ~ResourceSet() override;

    // The set takes ownership of the resource.
    void addResourceObject(ScaleButtonResource *resource);
    QList<ScaleButtonResource *> resources() const { return resourceList; }

    QString applicationClass() const { return appClass; }
    bool isAcquired() const { return acquired; }

public slots:
    bool acquire();
    bool release();

signals:
    void resourcesGranted();
    void resourcesReleased();

private:
    QString appClass;
    QList<ScaleButtonResource *> resourceList;
    bool acquired = false;
};

} // namespace ResourcePolicy

#endif // RESOURCEPOLICY_RESOURCESET_H
