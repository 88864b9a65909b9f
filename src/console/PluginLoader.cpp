#include "console/PluginLoader.h"

#include "host/Console.h"
#include "host/PluginApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <exception>

namespace console {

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
    spec.library = std::make_unique<QLibrary>(spec.path);
    if (!spec.library->load()) {
        fail(spec, QStringLiteral("biblioteka ne može da se učita: %1").arg(spec.library->errorString()));
        return;
    }
    const auto* version = reinterpret_cast<const int*>(spec.library->resolve(host::PluginApiVersionSymbol));
    if (!version) {
        fail(spec, QStringLiteral("nije dodatak programa Vindra (nema oznake verzije %1)")
                       .arg(QLatin1String(host::PluginApiVersionSymbol)));
        return;
    }
    if (*version != host::PluginApiVersion) {
        fail(spec, QStringLiteral("napravljen za verziju %1 programskog sučelja, a program ima verziju %2")
                       .arg(*version)
                       .arg(host::PluginApiVersion));
        return;
    }
    spec.state = PluginState::Loaded;
    const auto entry = reinterpret_cast<host::GetSnapinFactoryFn>(spec.library->resolve(host::PluginEntrySymbol));
    if (!entry) {
        fail(spec, QStringLiteral("nema ulaza %1").arg(QLatin1String(host::PluginEntrySymbol)));
        return;
    }
    try {
        // The entry hands out a reference that is already counted.
        spec.factory = host::ComPtr<host::ISnapinFactory>::adopt(entry());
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

void PluginLoader::fail(PluginSpec& spec, const QString& error)
{
    spec.state = PluginState::Failed;
    spec.error = error;
    spec.snapin = nullptr;
    spec.factory = nullptr;
    if (spec.library && spec.library->isLoaded())
        spec.library->unload();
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
            out << QStringLiteral("Dodatak „%1“ nije učitan: %2").arg(spec->fileName, spec->error);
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
        if (spec.library && spec.library->isLoaded())
            spec.library->unload();
        if (spec.state == PluginState::Running || spec.state == PluginState::Loaded)
            spec.state = PluginState::Stopped;
    }
}

} // namespace console
