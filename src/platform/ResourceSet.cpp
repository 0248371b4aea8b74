/*
 * Keeps an acquired flag and the resources added to it, and deletes them along with the set;
 * acquire and release always return true and emit only when the flag changes.
 */
#include "ResourceSet.h"

#include "ScaleButtonResource.h"

namespace ResourcePolicy {

ResourceSet::ResourceSet(const QString &applicationClass, QObject *parent)
    : QObject(parent), appClass(applicationClass)
{
}

ResourceSet::~ResourceSet()
{
    qDeleteAll(resourceList);
}

void ResourceSet::addResourceObject(ScaleButtonResource *resource)
{
    // Null resources and resources already added are ignored, so none is deleted twice.
    if (resource && !resourceList.contains(resource))
        resourceList.append(resource);
}

bool ResourceSet::acquire()
{
    if (!acquired) {
        acquired = true;
        emit resourcesGranted();
    }
    return true;
}

bool ResourceSet::release()
{
    if (acquired) {
        acquired = false;
        emit resourcesReleased();
    }
    return true;
}

} // namespace ResourcePolicy
