// Serves the SQLite store's helper seam (sqlite_helper.h) through the Java bridge: each
// helper is a "new com.korvane.sqliteplugin.SQLiteHelper()" and its callbacks are proxies.
#pragma once

namespace java {

// Sets SQLiteHelperJava's factory. A class that cannot be made gives no helper (logged).
void ServeSQLiteHelperThroughBridge();

}  // namespace java
