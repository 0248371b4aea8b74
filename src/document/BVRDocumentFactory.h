#ifndef BVRDOCUMENTFACTORY_H
#define BVRDOCUMENTFACTORY_H

#include "BVRDocumentFormat.h"

#include <QString>
#include <functional>

class BVRAbstractDocument;
class QObject;

// Creates the document class of a format (BVRDocumentFormat::kindOf tells it from the
// path); the constructor of each class opens the file at once.
class BVRDocumentFactory
{
public:
    using Kind = BVRDocumentFormat::Kind;

    // Null for Unsupported.
    static BVRAbstractDocument *create(Kind kind, const QString &path, QObject *parent);

    // Lets tests put documents of their own in place of the real classes; an
    // override that returns null leaves the file to the real class.
    using Override = std::function<BVRAbstractDocument *(Kind, const QString &, QObject *)>;
    static void setOverride(const Override &override);
};

#endif // BVRDOCUMENTFACTORY_H
