// A Qt plugin of the test's own that any Qt program loads when its
// environment names it (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS): it writes
// the capabilities its code runs with (the "CapEff:" line of
// /proc/self/status) to the file that CAP_PROBE_OUT names.
#include <QtGui/QGenericPlugin>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

class CapProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "cap_probe_plugin.json")

public:
    QObject* create(const QString&, const QString&) override
    {
        const char* out = std::getenv("CAP_PROBE_OUT");
        if (out == nullptr)
            return nullptr;
        std::ifstream status("/proc/self/status");
        std::string written;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("CapEff:"))
                written = line + "\n";
        const std::string partial = std::string(out) + ".part";
        std::ofstream(partial) << written;
        std::rename(partial.c_str(), out);
        return nullptr;
    }
};

#include "cap_probe_plugin.moc"
