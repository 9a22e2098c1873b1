// Whether a dropped file's name marks it as a package.
#pragma once

#include <QString>

// The extension is what follows the last ".", "\" or ":" of the name, from that "." on; it is empty when
// the last of them is "\" or ":", or when none occurs. Only ".zuv" exactly, in that case, marks a package:
// "pack.zuv" and a bare ".zuv" do, "PACK.ZUV", "pack.zuv.bak" and "pack" do not.
bool HasPackageExtension(const QString& name);
