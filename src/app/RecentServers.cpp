#include "app/RecentServers.h"

#include "util/IniFile.h"

namespace RecentServers {

const char* const kSection = "Servers";

namespace {
QString keyOf(int index) {
    return QString("Server%1").arg(index + 1);
}
} // namespace

QStringList read(const IniFile& config) {
    QStringList names;
    for (int index = 0; index < kMaxKept; ++index) {
        const QString name = config.readString(kSection, keyOf(index), QString()).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

void remember(IniFile& config, const QString& name) {
    QStringList names = read(config);
    names.removeAll(name);
    names.prepend(name);
    // Rewritten as a whole, so that a name dropped from the end leaves no key behind.
    config.eraseSection(kSection);
    for (int index = 0; index < std::min<int>(kMaxKept, static_cast<int>(names.size())); ++index)
        config.writeString(kSection, keyOf(index), names[index]);
}

} // namespace RecentServers
