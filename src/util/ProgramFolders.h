#pragma once

#include <QString>

// Where the program keeps its settings, its data files and workbooks, and where it finds its
// report templates. Run from its build folder (or any folder it was copied to), everything lies
// beside the executable, as operators of a single bench know it. Installed under a prefix
// (<prefix>/bin with <prefix>/share/kandelo beside it), the prefix is read-only: templates come
// from the prefix, Config.ini from the user's XDG config folder, and Data/ and XLS/ from the
// user's XDG data folder.
struct ProgramFolders {
    QString config;    // holds Config.ini; ends with '/'
    QString documents; // holds Data/ and XLS/; ends with '/'
    QString templates; // holds the shipped report templates; ends with '/'
    // Holds what must outlive a restart without being a setting, such as the records of runs
    // under way; the user's XDG state folder when installed. Ends with '/'.
    QString state;
    bool installed = false;

    // programFile is the running executable. installedDataDir is where an installed program's
    // shared files lie, relative to the executable's folder ("../share/kandelo" for a standard
    // prefix). Reads XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME, falling back to ~/.config,
    // ~/.local/share and ~/.local/state.
    static ProgramFolders locate(const QString& programFile, const QString& installedDataDir);
    // The same with the layout this build installs.
    static ProgramFolders locate(const QString& programFile);
};
