#include "datafile/DbCredentials.h"

#include "util/IniFile.h"

#include <QtGlobal>

const char* const DbCredentials::kDefaultUser = "ORVANE";
const char* const DbCredentials::kDefaultPassword = "quillbrow";

namespace {

QString setting(const char* variable, const IniFile* config, const QString& key, const QString& fallback) {
    if (!qEnvironmentVariableIsEmpty(variable))
        return qEnvironmentVariable(variable);
    return config ? config->readString("Database", key, fallback) : fallback;
}

} // namespace

DbCredentials DbCredentials::fromSettings(const IniFile* config) {
    return {setting("KANDELO_DB_USER", config, "User", kDefaultUser),
            setting("KANDELO_DB_PASSWORD", config, "Password", kDefaultPassword)};
}
