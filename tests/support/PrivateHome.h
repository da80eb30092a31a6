#pragma once

#include <QString>

// The temporary home folder every test of this executable runs in: settings,
// Documents and XDG folders all point below it, never at the real user's.
// The resource folder is a copy of the bundle's, in its "Resources".
QString privateHome();
