#ifndef BVRDOCUMENTFACTORY_H
#define BVRDOCUMENTFACTORY_H

#include <QString>
#include <functional>

class BVRAbstractDocument;
class QObject;

// Chooses the document class by the file's suffix (ignoring case) and creates it;
// the constructor of each class opens the file at once.
class BVRDocumentFactory
{
public:
    enum Kind { Unsupported = 0, Pdf, DjVu, Tiff, Text };

    static Kind kindOf(const QString &path);
    // Null for Unsupported.
    static BVRAbstractDocument *create(Kind kind, const QString &path, QObject *parent);

    // Lets tests put documents of their own in place of the real classes; an
    // override that returns null leaves the file to the real class.
    using Override = std::function<BVRAbstractDocument *(Kind, const QString &, QObject *)>;
    static void setOverride(const Override &override);
};

#endif // BVRDOCUMENTFACTORY_H
