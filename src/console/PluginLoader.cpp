#include "console/PluginLoader.h"

#include "console/LegacyPluginVersion.h"
#include "host/Console.h"
#include "host/PluginApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <exception>

namespace console {

namespace {

// The name and version the plug-in gives itself, with its file; the file alone
// when it has no metadata.
QString displayName(const PluginSpec& spec)
{
    if (spec.name.isEmpty())
        return QStringLiteral("„%1“").arg(spec.fileName);
    if (spec.version.isEmpty())
        return QStringLiteral("„%1“ (%2)").arg(spec.name, spec.fileName);
    return QStringLiteral("„%1“ %2 (%3)").arg(spec.name, spec.version, spec.fileName);
}

QString versionRefusal(int pluginVersion)
{
    return QStringLiteral("napravljen za verziju %1 programskog sučelja, a program ima verziju %2")
        .arg(pluginVersion)
        .arg(host::ContractVersion);
}

} // namespace

PluginLoader::PluginLoader(QString directory) : m_directory(std::move(directory)) {}

PluginLoader::~PluginLoader()
{
    unloadAll();
}

QString PluginLoader::defaultDirectory()
{
    // A build keeps its plug-ins in the folder beside bin/, an installed program under its library folder.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString built = QDir::cleanPath(bin.filePath(QStringLiteral("../plugins")));
    if (QFileInfo::exists(built))
        return built;
    return QDir::cleanPath(bin.filePath(QStringLiteral(VINDRA_INSTALLED_PLUGINS_REL)));
}

void PluginLoader::loadAll()
{
    const QDir dir(m_directory);
    if (!dir.exists()) {
        m_folderError = QStringLiteral("Fascikla dodataka ne postoji: %1").arg(QDir::toNativeSeparators(m_directory));
        return;
    }
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!QLibrary::isLibrary(file.fileName()))
            continue;
        auto spec = std::make_unique<PluginSpec>();
        spec->path = file.absoluteFilePath();
        spec->fileName = file.fileName();
        load(*spec);
        m_plugins.push_back(std::move(spec));
    }
}

void PluginLoader::load(PluginSpec& spec)
{
    spec.loader = std::make_unique<QPluginLoader>(spec.path);
    // Plug-ins are unloaded when the host is done with them, and only then.
    spec.loader->setLoadHints(QLibrary::LoadHints());
    if (!readMetadata(spec))
        return;
    if (!host::contractFits(spec.contractVersion, spec.contractCompatVersion)) {
        fail(spec, versionRefusal(spec.contractVersion));
        return;
    }
    // The library is loaded only now, the contract having been found to fit.
    QObject* root = spec.loader->instance();
    if (!root) {
        fail(spec, QStringLiteral("biblioteka ne može da se učita: %1").arg(spec.loader->errorString()));
        return;
    }
    spec.plugin = qobject_cast<host::IPlugin*>(root);
    if (!spec.plugin) {
        fail(spec, QStringLiteral("nije dodatak programa Vindra (nema ulaza %1)").arg(QLatin1String(host::PluginIid)));
        return;
    }
    spec.state = PluginState::Loaded;
    try {
        // Set first: a plug-in that fails half-way through initialize() is
        // still shut down, so that it lets go of what it built.
        spec.initialized = true;
        spec.plugin->initialize();
        // The entry hands out a reference that is already counted.
        spec.factory = host::ComPtr<host::ISnapinFactory>::adopt(spec.plugin->GetSnapinFactory());
    } catch (const std::exception& e) {
        fail(spec, QStringLiteral("greška pri pokretanju: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (!spec.factory) {
        fail(spec, QStringLiteral("nije dao fabriku modula"));
        return;
    }
    spec.state = PluginState::Running;
}

bool PluginLoader::readMetadata(PluginSpec& spec)
{
    // Read from the file itself: the library is not loaded by this.
    const QJsonObject root = spec.loader->metaData();
    if (root.value(QLatin1String("IID")).toString() != QLatin1String(host::PluginIid)) {
        // A plug-in from before the metadata is told apart by the version it exported.
        if (const auto legacy = legacyPluginApiVersion(spec.path)) {
            spec.contractVersion = *legacy;
            fail(spec, versionRefusal(*legacy));
            return false;
        }
        fail(spec, QStringLiteral("nije dodatak programa Vindra (nema opisa dodatka %1)").arg(QLatin1String(host::PluginIid)));
        return false;
    }
    const QJsonObject meta = root.value(QLatin1String("MetaData")).toObject();
    spec.name = meta.value(QLatin1String("Name")).toString();
    spec.version = meta.value(QLatin1String("Version")).toString();
    spec.vendor = meta.value(QLatin1String("Vendor")).toString();
    spec.contractVersion = meta.value(QLatin1String("ContractVersion")).toInt();
    spec.contractCompatVersion = meta.value(QLatin1String("ContractCompatVersion")).toInt();
    if (spec.contractVersion <= 0 || spec.contractCompatVersion <= 0 || spec.contractCompatVersion > spec.contractVersion) {
        fail(spec, QStringLiteral("opis dodatka nema ispravnu verziju programskog sučelja"));
        return false;
    }
    return true;
}

void PluginLoader::fail(PluginSpec& spec, const QString& error)
{
    spec.state = PluginState::Failed;
    spec.error = error;
    release(spec);
}

void PluginLoader::release(PluginSpec& spec)
{
    spec.snapin = nullptr;
    spec.factory = nullptr;
    if (spec.plugin && spec.initialized) {
        spec.initialized = false;
        try {
            spec.plugin->shutdown();
        } catch (const std::exception& e) {
            if (spec.error.isEmpty())
                spec.error = QStringLiteral("greška pri gašenju: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    spec.plugin = nullptr;
    if (spec.loader && spec.loader->isLoaded())
        spec.loader->unload();
}

void PluginLoader::createSnapins(host::IConsole* console)
{
    for (const auto& spec : m_plugins) {
        if (spec->state != PluginState::Running || spec->snapin)
            continue;
        try {
            spec->snapin = spec->factory->CreateSnapin(console);
        } catch (const std::exception& e) {
            fail(*spec, QStringLiteral("modul ne može da se napravi: %1").arg(QString::fromUtf8(e.what())));
            continue;
        }
        if (!spec->snapin)
            fail(*spec, QStringLiteral("fabrika nije dala modul"));
    }
}

std::vector<host::ComPtr<host::ISnapin>> PluginLoader::snapins() const
{
    std::vector<host::ComPtr<host::ISnapin>> out;
    for (const auto& spec : m_plugins)
        if (spec->snapin)
            out.push_back(spec->snapin);
    return out;
}

QStringList PluginLoader::errors() const
{
    QStringList out;
    if (!m_folderError.isEmpty())
        out << m_folderError;
    for (const auto& spec : m_plugins)
        if (!spec->error.isEmpty())
            out << QStringLiteral("Dodatak %1 nije učitan: %2").arg(displayName(*spec), spec->error);
    return out;
}

void PluginLoader::unloadAll()
{
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it)
        (*it)->snapin = nullptr;
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it)
        (*it)->factory = nullptr;
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it) {
        PluginSpec& spec = **it;
        release(spec);
        if (spec.state == PluginState::Running || spec.state == PluginState::Loaded)
            spec.state = PluginState::Stopped;
    }
}

} // namespace console
