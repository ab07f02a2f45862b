#pragma once

#include <QString>

class IniFile;

// User name and password with which data files are created and opened. Each comes from the
// environment (KANDELO_DB_USER, KANDELO_DB_PASSWORD) when set and not empty, else from Config.ini (section
// "Database", keys "User" and "Password"), else the defaults. The program never shows, logs or writes the
// password: nothing here writes to Config.ini, and the password has no text form but itself.
struct DbCredentials {
    QString user;
    QString password;

    static const char* const kDefaultUser;
    static const char* const kDefaultPassword;

    // config may be null: then only the environment and the defaults count.
    static DbCredentials fromSettings(const IniFile* config);
};
