/*
 * True only when the suffix from the last dot is exactly ".zuv", case included.
 */
#include "app/package_extension.h"

bool HasPackageExtension(const QString& name) {
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name.at(i);
        if (c == u'.') return name.mid(i) == QStringLiteral(".zuv");
        // A backslash or colon met first means the name has no extension.
        if (c == u'\\' || c == u':') return false;
    }
    return false;
}
